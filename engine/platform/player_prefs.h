#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Writes that belong together (a record and the counter it replaces): PlayerPrefs::Commit
// stores all of them in one transaction, so a kill leaves either none or all of them. Later
// writes to the same key replace earlier ones.
class PlayerPrefsBatch {
public:
    void SetInt(const std::string& key, int v);
    void SetFloat(const std::string& key, float v);
    void SetString(const std::string& key, const std::string& v);
    void SetBool(const std::string& key, bool v);
    void SetLong(const std::string& key, int64_t v);
    void DeleteKey(const std::string& key);
    bool Empty() const { return _writes.empty(); }

private:
    friend class PlayerPrefs;
    struct Entry {
        std::string key;
        int type;  // the store's value type; 0 deletes the key
        int64_t number;
        std::string text;
    };
    std::vector<Entry> _writes;
};

// Writes that belong together but are made by different parts of the program (the end of a
// level: the player's level, the finished progress step and the progress counter). While one of
// these lives, every Set, DeleteKey, DeleteAll and Commit is held in memory, where reads find
// it, and when the outermost one ends it stores them all in one transaction, so a kill leaves
// either none or all of them. They nest; a Save inside one stores nothing before its end.
// Main thread only; keep one to a single call, never across frames.
class PlayerPrefsTransaction {
public:
    PlayerPrefsTransaction();
    ~PlayerPrefsTransaction();
    PlayerPrefsTransaction(const PlayerPrefsTransaction&) = delete;
    PlayerPrefsTransaction& operator=(const PlayerPrefsTransaction&) = delete;
};

// The key-value preference store: one SQLite file, "prefs.db", in the data directory.
//
// Each key holds one typed value: an int, a float, a string or a 64-bit integer. A bool is kept
// as the int 1 or 0 (the kit's flags are integers with 1 meaning true), so GetBool reads an int
// key as true exactly when it holds 1, and GetInt reads a bool key as 1 or 0. Reading a missing
// key, or a key that holds another type (GetInt on a float key, GetLong on an int key), gives
// the default. Floats are kept as their bit pattern and read back bit-exactly (NaN payloads and
// -0 included); strings are kept byte for byte.
//
// Durability: every Set and Delete, and every Commit of a batch, is its own committed
// transaction (WAL, synchronous=FULL) before it returns, so a value the store has accepted
// survives the process being killed at any moment. A write that fails (a full disk, another
// writer holding the file) is logged and recorded in LastError; the open store keeps its value
// in memory, where reads find it, and commits it with the next write or Save (all that is
// kept, in one transaction). Close and Open drop, with an error line, what was never stored.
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

    // Every write of the batch in one transaction. False when it could not be stored (then it
    // is kept in memory as a whole, like a failed single write).
    static bool Commit(const PlayerPrefsBatch& batch);

    // Stores what is kept in memory, then checkpoints the log into the main file. False when the
    // store is not usable or the values kept in memory still cannot be stored.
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

    // Runs after every transaction that committed and after every Save (empty: none). Where the
    // data directory is only a copy of storage kept elsewhere (the browser's), the copy is
    // written back from here.
    static void SetStoredHook(std::function<void()> hook);

    // Tests: closes the store and forgets that Open was called, so the next use opens lazily.
    static void ResetForTests();
    // Tests: runs after every transaction that committed, when the file holds exactly what a
    // process killed at that moment would leave (empty: none).
    static void SetCommitHookForTests(std::function<void()> hook);
};

}  // namespace engine
