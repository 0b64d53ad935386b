#pragma once

// Looks at the preference store's file from the outside, as another process would: what a kill
// at this moment would leave, and a writer that keeps every write of the store from landing.

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

// Another connection holding the store's write lock for as long as it lives: every write of
// the store fails, as on a full disk, while reads go on.
class StoreWriteLock {
public:
    explicit StoreWriteLock(const std::filesystem::path& db) {
        EXPECT_EQ(sqlite3_open(db.c_str(), &_db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~StoreWriteLock() { Release(); }
    StoreWriteLock(const StoreWriteLock&) = delete;
    StoreWriteLock& operator=(const StoreWriteLock&) = delete;
    void Release() {
        if (!_db) return;
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(_db);
        _db = nullptr;
    }

private:
    sqlite3* _db = nullptr;
};

// The committed values of the store's file, read through a connection of its own.
class StoreReader {
public:
    explicit StoreReader(const std::filesystem::path& db) {
        EXPECT_EQ(sqlite3_open_v2(db.c_str(), &_db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    ~StoreReader() { sqlite3_close(_db); }
    StoreReader(const StoreReader&) = delete;
    StoreReader& operator=(const StoreReader&) = delete;

    // The value's text form (numbers in decimal); nothing when the key is not stored.
    std::optional<std::string> Text(const std::string& key) const {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(_db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) != SQLITE_OK)
            return std::nullopt;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        std::optional<std::string> value;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            value = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(stmt);
        return value;
    }
    std::string Text(const std::string& key, const std::string& def) const { return Text(key).value_or(def); }

private:
    sqlite3* _db = nullptr;
};

}  // namespace testing_support
