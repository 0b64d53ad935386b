/*
 * Tests a typed key-value store that keeps its data in one SQLite file, prefs.db, inside a data
 * directory. The store is reached through static calls, so its open or closed state is shared by
 * the whole process, and each test has to leave it in a state the next one can start from. Most
 * tests run on a fixture that opens the store in a temporary directory. They write, read back,
 * then close and reopen, so that the second read comes from the file and not from memory. Others
 * hold a write lock, damage the file, or kill a forked writer, then check what the store reports
 * and what it still holds.
 */
#include "engine/platform/player_prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/store_probe.h"
#include "tests/support/test_app.h"

namespace {

using engine::LogCapture;
using engine::LogType;
using engine::PlayerPrefs;
namespace fs = std::filesystem;

class PlayerPrefsTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so the bodies can rely on an open
    // store. TearDown still runs in that case.
    void SetUp() override { ASSERT_TRUE(PlayerPrefs::Open(_dir.Str())) << PlayerPrefs::LastError(); }
    void TearDown() override { PlayerPrefs::Close(); }
    // Closing drops whatever the store held only in memory, so reads after this show what reached
    // the file. The ASSERT returns from this helper only; the calling test carries on.
    void Reopen() {
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(_dir.Str())) << PlayerPrefs::LastError();
    }
    fs::path DbPath() const { return _dir.Path() / "prefs.db"; }
    // Lists the databases that were moved aside, matching names that start with the prefix. Names
    // containing "-wal" are skipped, so a set-aside database with its write-ahead log counts once.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(_dir.Path())) {
            std::string name = e.path().filename().string();
            if (name.rfind("prefs.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos)
                out.push_back(e.path());
        }
        return out;
    }

    testing_support::TempDir _dir;
};

TEST_F(PlayerPrefsTest, EveryTypeReadsBackExactlyAfterReopen) {
    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0}, {"minus", -1}, {"min", std::numeric_limits<int>::min()}, {"max", std::numeric_limits<int>::max()}};
    // Kept as bit patterns because float comparison would hide errors: -0 equals 0, and a NaN is
    // unequal even to itself.
    const std::vector<uint32_t> floatBits = {
        0x00000000u,  // 0
        0x80000000u,  // -0
        0x3dcccccdu,  // 0.1
        0x00000001u,  // smallest subnormal
        0x7f7fffffu,  // largest finite
        0xff800000u,  // -inf
        0x7fc12345u,  // quiet NaN with a payload
        0xffa00001u,  // signalling NaN, negative
    };
    // The last value is 2^53 + 1 = 9007199254740993, which a double cannot represent, so a detour
    // through floating point would change it.
    const std::vector<int64_t> longs = {0, -1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                                        int64_t{1} << 53 | 1};
    // The string with an embedded zero byte needs its explicit length of 10; without it the
    // constructor would stop at the zero and keep only "nul".
    const std::vector<std::string> strings = {"",
                                              "plain",
                                              "Ünïcødé ✏️ 日本語 🖍",
                                              "it's \"quoted\" \\ back",
                                              "'); DROP TABLE prefs; --",
                                              std::string("nul\0inside", 10),
                                              std::string(100000, 'x')};
    // Keys get the same hostile characters as values. The empty key counts as an ordinary one; at
    // index 4 it stores 104.
    const std::vector<std::string> keys = {"it's", "\"double\"", "'); DELETE FROM prefs; --", "ключ", ""};

    // The ASSERT inside leaves the lambda, not the test, so the checks below run even if a write
    // reported an error.
    auto write = [&] {
        for (auto& [k, v] : ints) PlayerPrefs::SetInt("int." + k, v);
        for (size_t i = 0; i < floatBits.size(); ++i)
            PlayerPrefs::SetFloat("float." + std::to_string(i), std::bit_cast<float>(floatBits[i]));
        for (size_t i = 0; i < longs.size(); ++i) PlayerPrefs::SetLong("long." + std::to_string(i), longs[i]);
        for (size_t i = 0; i < strings.size(); ++i) PlayerPrefs::SetString("string." + std::to_string(i), strings[i]);
        for (size_t i = 0; i < keys.size(); ++i) PlayerPrefs::SetInt(keys[i], static_cast<int>(i) + 100);
        PlayerPrefs::SetBool("bool.true", true);
        PlayerPrefs::SetBool("bool.false", false);
        ASSERT_EQ(PlayerPrefs::LastError(), "");
    };
    // Each default passed here differs from the stored value, so a missing key cannot pass as a
    // correct read.
    auto check = [&] {
        for (auto& [k, v] : ints) EXPECT_EQ(PlayerPrefs::GetInt("int." + k, 7), v) << k;
        for (size_t i = 0; i < floatBits.size(); ++i) {
            float f = PlayerPrefs::GetFloat("float." + std::to_string(i), 1.5f);
            EXPECT_EQ(std::bit_cast<uint32_t>(f), floatBits[i]) << i;
        }
        for (size_t i = 0; i < longs.size(); ++i)
            EXPECT_EQ(PlayerPrefs::GetLong("long." + std::to_string(i), 7), longs[i]) << i;
        for (size_t i = 0; i < strings.size(); ++i)
            EXPECT_EQ(PlayerPrefs::GetString("string." + std::to_string(i), "def"), strings[i]) << i;
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(PlayerPrefs::GetInt(keys[i], -1), static_cast<int>(i) + 100) << keys[i];
        EXPECT_TRUE(PlayerPrefs::GetBool("bool.true", false));
        EXPECT_FALSE(PlayerPrefs::GetBool("bool.false", true));
        EXPECT_TRUE(PlayerPrefs::Save());
    };
    write();
    check();
    Reopen();
    check();
}

TEST_F(PlayerPrefsTest, MissingKeysAndOtherTypesGiveTheDefault) {
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 5), 5);
    EXPECT_EQ(PlayerPrefs::GetString("missing", "d"), "d");
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));

    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetLong("l", 4);
    PlayerPrefs::SetString("s", "5");
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    // Int and long are separate types even when the value would fit both: 3 stored as an int is
    // not readable as a long, nor 4 stored as a long as an int.
    EXPECT_EQ(PlayerPrefs::GetLong("i", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("l", -1), -1);
    // Text is not parsed, so "5" does not become 5.
    EXPECT_EQ(PlayerPrefs::GetFloat("s", -1.f), -1.f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
    EXPECT_TRUE(PlayerPrefs::GetBool("f", true));  // a float key is not a flag: default

    // Flags are ints: true exactly when the int is 1.
    PlayerPrefs::SetBool("flag", true);
    EXPECT_EQ(PlayerPrefs::GetInt("flag", -1), 1);
    PlayerPrefs::SetInt("flag", 2);
    // The result is false and not the default true: an int other than 1 still counts as a stored
    // flag.
    EXPECT_FALSE(PlayerPrefs::GetBool("flag", true));

    // Writing another type replaces the value.
    PlayerPrefs::SetString("i", "now text");
    EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("i"), "now text");
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAll) {
    PlayerPrefs::SetInt("a", 1);
    // An empty string is a stored value, so HasKey must report it as present.
    PlayerPrefs::SetString("b", "");
    EXPECT_TRUE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::DeleteAll();
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(PlayerPrefs::LastError(), "");
}

using WriteLock = testing_support::StoreWriteLock;

// A write that cannot be committed is visible to the caller (LastError, the log, Save), but the
// value is not lost: reads find it, and the next write or Save stores it.
TEST_F(PlayerPrefsTest, FailedWriteIsReportedKeptInMemoryAndStoredLater) {
    PlayerPrefs::SetInt("k", 1);
    PlayerPrefs::SetString("gone", "x");
    WriteLock lock(DbPath());
    {
        // The capture ends with this block, but the write lock stays held until Release, so the
        // reads after the block still run while nothing can be stored.
        LogCapture log;
        PlayerPrefs::SetInt("k", 2);
        EXPECT_NE(PlayerPrefs::LastError().find("'k'"), std::string::npos) << PlayerPrefs::LastError();
        EXPECT_TRUE(log.Contains(LogType::Error, "'k'"));
        // The row for this key is still in the file, so the pending delete has to hide it from
        // reads.
        PlayerPrefs::DeleteKey("gone");
        PlayerPrefs::SetString("new", "kept");
        EXPECT_FALSE(PlayerPrefs::Save());
    }
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 2);
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    EXPECT_EQ(PlayerPrefs::GetString("new"), "kept");
    EXPECT_EQ(PlayerPrefs::GetFloat("k", -1.f), -1.f);  // still typed

    lock.Release();
    EXPECT_TRUE(PlayerPrefs::Save());
    // Save has stored the pending changes by now; reopening proves they are in the file and not
    // just in memory.
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 2);
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    EXPECT_EQ(PlayerPrefs::GetString("new"), "kept");
    PlayerPrefs::SetInt("k", 3);
    EXPECT_EQ(PlayerPrefs::LastError(), "");
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 3);

    // What could never be stored is gone with the store, with a line saying so.
    {
        WriteLock again(DbPath());
        PlayerPrefs::SetInt("k", 4);
        // Created after the failed write, so that the "lost" line can only come from the close and
        // open in Reopen.
        LogCapture log;
        Reopen();
        EXPECT_TRUE(log.Contains(LogType::Error, "lost"));
    }
    // The 4 existed only in memory, so the last committed value, 3, is back.
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 3);
}

TEST_F(PlayerPrefsTest, ABatchIsStoredWholeOrKeptWholeInMemory) {
    PlayerPrefs::SetInt("count", 5);
    PlayerPrefs::SetString("list", "[]");
    engine::PlayerPrefsBatch batch;
    batch.SetString("list", "[5]");
    batch.SetInt("count", 0);
    // Queued operations take effect at Commit, not when they are added: "old" is written after
    // this line and is still removed by the batch.
    batch.DeleteKey("old");
    batch.SetLong("long", int64_t{1} << 40);
    PlayerPrefs::SetString("old", "o");
    {
        WriteLock lock(DbPath());
        EXPECT_FALSE(PlayerPrefs::Commit(batch));
        EXPECT_EQ(PlayerPrefs::GetString("list"), "[5]");
        EXPECT_EQ(PlayerPrefs::GetInt("count", -1), 0);
        EXPECT_FALSE(PlayerPrefs::HasKey("old"));
    }
    // On disk nothing of it yet.
    testing_support::StoreReader disk(DbPath());
    // The lock is already released at this point, yet the file keeps the old values: the release
    // alone stores nothing, it takes another write or Save.
    auto onDisk = [&](const char* key) { return disk.Text(key, "<none>"); };
    EXPECT_EQ(onDisk("list"), "[]");
    EXPECT_EQ(onDisk("count"), "5");
    PlayerPrefs::SetInt("other", 1);  // the next write stores the batch with it
    EXPECT_EQ(onDisk("list"), "[5]");
    EXPECT_EQ(onDisk("count"), "0");
    EXPECT_EQ(onDisk("old"), "<none>");
    // An empty batch has nothing to store and counts as a success.
    EXPECT_TRUE(PlayerPrefs::Commit(engine::PlayerPrefsBatch()));
    Reopen();
    // 2^40 does not fit in 32 bits, so a narrowed value would show here.
    EXPECT_EQ(PlayerPrefs::GetLong("long"), int64_t{1} << 40);
}

// Writes of different kinds made while transactions live reach the file together, in one
// commit, when the outermost one ends; until then reads find them and the file holds none.
TEST_F(PlayerPrefsTest, ATransactionStoresEverythingWrittenInItWhenTheOutermostEnds) {
    PlayerPrefs::SetInt("level", 4);
    PlayerPrefs::SetString("gone", "g");
    int commits = 0;
    // Installed after the two setup writes, so counting starts from zero. The hook refers to a
    // local variable and must be cleared before the test returns.
    PlayerPrefs::SetCommitHookForTests([&] { ++commits; });
    testing_support::StoreReader disk(DbPath());
    {
        engine::PlayerPrefsTransaction outer;
        PlayerPrefs::SetInt("level", 5);
        {
            engine::PlayerPrefsTransaction inner;
            engine::PlayerPrefsBatch batch;
            batch.SetString("steps", "[5]");
            batch.SetLong("long", 7);
            // Inside a transaction, true does not mean the data is in the file. The same goes for
            // Save below: it succeeds while the commit count stays 0.
            EXPECT_TRUE(PlayerPrefs::Commit(batch));
            PlayerPrefs::DeleteKey("gone");
        }
        EXPECT_TRUE(PlayerPrefs::Save());
        EXPECT_EQ(PlayerPrefs::GetInt("level"), 5);
        EXPECT_EQ(PlayerPrefs::GetString("steps"), "[5]");
        EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
        EXPECT_EQ(commits, 0);
        EXPECT_EQ(disk.Text("level", "?"), "4");
        EXPECT_EQ(disk.Text("steps", "<none>"), "<none>");
        EXPECT_EQ(disk.Text("gone", "<none>"), "g");
    }
    // Four keys changed through single writes, a batch and a delete, yet only one commit happened.
    // The end of the inner transaction added none.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(disk.Text("level", "?"), "5");
    EXPECT_EQ(disk.Text("steps", "<none>"), "[5]");
    EXPECT_EQ(disk.Text("long", "<none>"), "7");
    EXPECT_EQ(disk.Text("gone", "<none>"), "<none>");
    PlayerPrefs::SetInt("after", 1);
    EXPECT_EQ(commits, 2) << "after the transaction every write is its own commit again";
    PlayerPrefs::SetCommitHookForTests({});
}

TEST_F(PlayerPrefsTest, UnusableDataDirIsAnErrorNotACrash) {
    PlayerPrefs::Close();
    // The path names a regular file, so it cannot serve as the data directory.
    fs::path file = _dir.Path() / "a-file";
    std::ofstream(file) << "x";
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Open(file.string()));
    EXPECT_FALSE(PlayerPrefs::LastError().empty());
    EXPECT_TRUE(log.Contains(LogType::Error, file.string()));
    PlayerPrefs::SetInt("k", 1);
    EXPECT_NE(PlayerPrefs::LastError().find("not open"), std::string::npos);
    // Unlike a write that fails under a lock, a write to a store that is not open is not kept in
    // memory, so the default comes back.
    EXPECT_EQ(PlayerPrefs::GetInt("k", 9), 9);
    EXPECT_FALSE(PlayerPrefs::Save());
}

// Damaged files of several kinds are moved aside with an error line naming the file, and the
// store works afterwards (also across a reopen, so the fresh file is sound).
TEST_F(PlayerPrefsTest, DamagedFileIsReplacedByAFreshStore) {
    struct Case {
        const char* name;
        void (*damage)(const fs::path& db);
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const fs::path& db) {
             std::ofstream out(db, std::ios::binary | std::ios::trunc);
             // The fixed seed gives the same bytes on every run.
             std::mt19937 rng(7);
             for (int i = 0; i < 20000; ++i) out.put(static_cast<char>(rng()));
         }},
        {"truncated database",
         [](const fs::path& db) {
             // 400 values of 300 characters make about 120 KB, so cutting the file in half removes
             // real content. The store is closed first so that the size is taken after it has
             // finished writing.
             for (int i = 0; i < 400; ++i)
                 PlayerPrefs::SetString("key" + std::to_string(i), std::string(300, 'a' + i % 26));
             PlayerPrefs::Close();
             fs::resize_file(db, fs::file_size(db) / 2);
         }},
        {"header only",
         [](const fs::path& db) {
             PlayerPrefs::SetInt("x", 1);
             PlayerPrefs::Close();
             // An SQLite file starts with a 100-byte header, so this keeps the header and drops
             // everything after it.
             fs::resize_file(db, 100);
         }},
        {"another program's table",
         [](const fs::path& db) {
             PlayerPrefs::Close();
             fs::remove(db);
             sqlite3* other = nullptr;
             sqlite3_open(db.c_str(), &other);
             // This is a sound SQLite file whose prefs table has the wrong columns, so the store
             // has to check the table's layout and not only the file's integrity.
             sqlite3_exec(other, "CREATE TABLE prefs (name TEXT, amount REAL)", nullptr, nullptr, nullptr);
             sqlite3_close(other);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers from the previous case would break the check for exactly one set-aside file.
        for (const fs::path& p : AsideFiles()) fs::remove(p);
        // In the first pass the fixture has already opened the store, so this also needs Open to
        // succeed on an open store. Later passes start closed.
        ASSERT_TRUE(PlayerPrefs::Open(_dir.Str()));
        PlayerPrefs::SetInt("before", 1);
        c.damage(DbPath());
        // Some damage functions have already closed the store, so Close must accept being called
        // twice.
        PlayerPrefs::Close();

        LogCapture log;
        ASSERT_TRUE(PlayerPrefs::Open(_dir.Str())) << PlayerPrefs::LastError();
        EXPECT_TRUE(log.Contains(LogType::Error, DbPath().string())) << c.name;
        EXPECT_TRUE(log.Contains(LogType::Error, "damaged"));
        EXPECT_EQ(AsideFiles().size(), 1u);
        EXPECT_FALSE(PlayerPrefs::HasKey("before"));
        PlayerPrefs::SetInt("after", 42);
        EXPECT_EQ(PlayerPrefs::LastError(), "");
        Reopen();
        EXPECT_EQ(PlayerPrefs::GetInt("after"), 42);
        // The count is still 1 after the reopen, so the fresh file was not itself taken for
        // damaged.
        EXPECT_EQ(log.Count("damaged"), 1u);
        PlayerPrefs::DeleteAll();
        PlayerPrefs::Close();
    }
}

TEST(PlayerPrefsLazyOpen, FirstUseOpensTheStoreInCrayonDataDir) {
    testing_support::TempDir dir;
    // An explicit Close, such as the one in the fixture's TearDown, blocks opening on first use;
    // the reset makes that possible again.
    PlayerPrefs::ResetForTests();
    const char* old = std::getenv("CRAYON_DATA_DIR");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards the pointer only
    // tells whether the variable was set, since unset and empty are restored differently.
    std::string saved = old ? old : "";
    // The "nested" directory is not created here, so opening the store has to create it.
    setenv("CRAYON_DATA_DIR", (dir.Path() / "nested").c_str(), 1);
    PlayerPrefs::SetInt("lazy", 5);
    EXPECT_EQ(PlayerPrefs::FilePath(), (dir.Path() / "nested" / "prefs.db").string());
    EXPECT_TRUE(fs::exists(dir.Path() / "nested" / "prefs.db"));
    EXPECT_EQ(PlayerPrefs::GetInt("lazy"), 5);
    if (old) setenv("CRAYON_DATA_DIR", saved.c_str(), 1);
    else unsetenv("CRAYON_DATA_DIR");
    // After an explicit Close nothing reopens behind the caller's back.
    PlayerPrefs::Close();
    PlayerPrefs::SetInt("lazy", 6);
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_FALSE(PlayerPrefs::LastError().empty());
}

// A child process writes numbered values and reports each one the store accepted through a
// pipe; it is killed at random moments. Every reported value must be there after the restart.
TEST(PlayerPrefsDurability, AcknowledgedWritesSurviveSigkill) {
    testing_support::TempDir dir;
    // SQLite connections must not be carried across a fork, so the store is closed here and again
    // at the end of each round; the child opens its own.
    PlayerPrefs::Close();
    std::mt19937 rng(20240611);
    int64_t next = 0;
    // Grows over all rounds, so each restart also rechecks the values from earlier rounds.
    std::vector<int64_t> acknowledged;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            // _exit ends the child without running the exit handlers and test framework cleanup
            // inherited from the parent. The codes 3, 4 and 5 show which step failed.
            if (!PlayerPrefs::Open(dir.Str())) _exit(3);
            for (int64_t i = next;; ++i) {
                // Both values follow from the number alone, so the parent can recompute them: 52
                // gives 365 and a text of two characters.
                PlayerPrefs::SetLong("value." + std::to_string(i), i * 7 + 1);
                PlayerPrefs::SetString("text." + std::to_string(i), std::string(static_cast<size_t>(i % 50), 'q'));
                if (!PlayerPrefs::LastError().empty()) _exit(4);
                // Reported only after both writes were accepted. Pipe writes this small are
                // atomic, so the parent does not see half a number.
                if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(5);
            }
        }
        // While the parent held this end open, its reads would wait forever instead of seeing end
        // of file once the child is gone.
        close(fds[1]);
        // May be 0, in which case the kill can land while the child is still opening the store.
        int wanted = static_cast<int>(rng() % 30);
        int got = 0;
        int64_t value = 0;
        while (got < wanted && read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
            acknowledged.push_back(value);
            ++got;
        }
        usleep(static_cast<useconds_t>(rng() % 4000));
        // Numbers already in the pipe outlive the child, so the loop below collects them until end
        // of file; they were acknowledged too. SIGKILL ends the process but not the system, so
        // this covers a crash of the program, not a power failure.
        kill(pid, SIGKILL);
        while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) acknowledged.push_back(value);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << WEXITSTATUS(status);

        LogCapture log;
        ASSERT_TRUE(PlayerPrefs::Open(dir.Str())) << PlayerPrefs::LastError();
        EXPECT_FALSE(log.Contains("damaged"));
        for (int64_t i : acknowledged) {
            ASSERT_EQ(PlayerPrefs::GetLong("value." + std::to_string(i), -1), i * 7 + 1) << i;
            ASSERT_EQ(PlayerPrefs::GetString("text." + std::to_string(i), "?"),
                      std::string(static_cast<size_t>(i % 50), 'q'));
        }
        // Start past anything the child may have written without reporting it.
        while (PlayerPrefs::HasKey("value." + std::to_string(next))) ++next;
        // If 0 to 12 are stored, the scan stops at 13 and the next round starts at 14, leaving one
        // number unused between rounds.
        ++next;
        PlayerPrefs::Close();
    }
    // Guards against a test that passes because hardly anything was written. The rounds ask for
    // 14.5 numbers on average, about 435 in total.
    EXPECT_GT(acknowledged.size(), 100u);
}

// A child commits pairs of keys as batches, the two halves always equal, and is killed at random
// moments: after every restart either both halves of a pair are there, equal, or neither.
TEST(PlayerPrefsDurability, ABatchIsNeverHalfStoredBySigkill) {
    testing_support::TempDir dir;
    PlayerPrefs::Close();
    std::mt19937 rng(99);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!PlayerPrefs::Open(dir.Str())) _exit(3);
            for (int64_t i = 0;; ++i) {
                engine::PlayerPrefsBatch batch;
                // Only 40 pairs are reused, so most batches overwrite an older pair. A half-stored
                // batch with i = 85 would leave 85 in a.5 beside 45 in b.5. The padding between
                // the halves varies the size of the commit.
                batch.SetLong("a." + std::to_string(i % 40), i);
                batch.SetString("pad", std::string(static_cast<size_t>(i % 3000), 'p'));
                batch.SetLong("b." + std::to_string(i % 40), i);
                if (!PlayerPrefs::Commit(batch)) _exit(4);
            }
        }
        usleep(static_cast<useconds_t>(2000 + rng() % 20000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << WEXITSTATUS(status);
        ASSERT_TRUE(PlayerPrefs::Open(dir.Str())) << PlayerPrefs::LastError();
        for (int k = 0; k < 40; ++k) {
            const std::string n = std::to_string(k);
            // When neither half exists both reads give -1, which counts as equal.
            ASSERT_EQ(PlayerPrefs::GetLong("a." + n, -1), PlayerPrefs::GetLong("b." + n, -1)) << n;
        }
        PlayerPrefs::Close();
    }
}

}  // namespace
