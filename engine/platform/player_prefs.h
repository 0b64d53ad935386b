#pragma once

#include <cstdint>
#include <string>

namespace engine {

// The key-value preference store: one SQLite file, "prefs.db", in the data directory.
//
// Each key holds one typed value: an int, a float, a string or a 64-bit integer. A bool is kept
// as the int 1 or 0 (the kit's flags are integers with 1 meaning true), so GetBool reads an int
// key as true exactly when it holds 1, and GetInt reads a bool key as 1 or 0. Reading a missing
// key, or a key that holds another type (GetInt on a float key, GetLong on an int key), gives
// the default. Floats are kept as their bit pattern and read back bit-exactly (NaN payloads and
// -0 included); strings are kept byte for byte.
//
// Durability: every Set and Delete is its own committed transaction (WAL, synchronous=FULL)
// before it returns, so a value the store has accepted survives the process being killed at
// any moment. A write that fails is logged, recorded in LastError, and makes the next Save
// return false.
//
// A file that is not a database, or a damaged one, is logged naming the file, moved aside as
// "prefs.db.corrupt-<UTC time>" and replaced by an empty store; the game goes on.
//
// If Open is never called, the first use opens the store in $CRAYON_DATA_DIR, else the user's
// data directory (DefaultDataDir in engine/platform/data_dir.h). Main thread only.
class PlayerPrefs {
public:
    // Values
    static int GetInt(const std::string& key, int def = 0);
    static void SetInt(const std::string& key, int v);
    static float GetFloat(const std::string& key, float def = 0.f);
    static void SetFloat(const std::string& key, float v);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetString(const std::string& key, const std::string& v);
    static bool GetBool(const std::string& key, bool def = false);
    static void SetBool(const std::string& key, bool v);
    static int64_t GetLong(const std::string& key, int64_t def = 0);
    static void SetLong(const std::string& key, int64_t v);

    // Keys
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Checkpoints the log into the main file. False when the store is not usable or a write
    // failed since the previous Save (every accepted write is already durable).
    static bool Save();

    // Store
    // Opens (creating the directory and the file when missing) dataDir/prefs.db, closing any
    // store already open. False, with LastError set, when the store cannot be opened at all.
    static bool Open(const std::string& dataDir);
    // After Close nothing is stored until the next Open (no lazy reopening).
    static void Close();
    static bool IsOpen();
    // The file in use (empty when none).
    static const std::string& FilePath();
    // The reason the last write, delete, Save or Open failed; empty after one that succeeded.
    static const std::string& LastError();

    // Tests: closes the store and forgets that Open was called, so the next use opens lazily.
    static void ResetForTests();
};

}  // namespace engine
