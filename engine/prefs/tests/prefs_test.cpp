/*
 * Checks the preference store against real SQLite files in temporary folders: values and types
 * across a reopen, sharing with a second connection, listeners, all-or-nothing batches, use with
 * no store open, damaged files and a killed writer. The store is process-wide, so tests open it on
 * a path of their own and close it afterwards. Listeners outlive a close, so the tests that add
 * them also remove them. RawConnection looks at the file behind the store's back, and LogCapture
 * shows which log lines a step produced.
 */
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/tests/test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::TempFolder;

class PrefsTest : public testing::Test {
 protected:
  // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a store that did
  // not open.
  void SetUp() override { ASSERT_TRUE(PreferenceStore::open(path)); }
  // Runs before the members are destroyed, so the store lets go of its files while `tmp` still
  // exists.
  void TearDown() override { PreferenceStore::close(); }

  // Replaces the connection, so whatever is read afterwards must have reached the file.
  void reopen() {
    PreferenceStore::close();
    ASSERT_TRUE(PreferenceStore::open(path));
  }

  // Names in the folder that start with `prefix`.
  std::vector<std::string> filesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(tmp.path())) {
      const std::string name = e.path().filename().string();
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      if (name.rfind(prefix, 0) == 0) out.push_back(name);
    }
    return out;
  }

  // Must stay above `path`: members are initialised in declaration order, and `path` is built from
  // it.
  TempFolder tmp;
  const std::string path = (tmp / "prefs.sqlite").string();
};

// A plain SQLite connection of its own, as another process would have.
class RawConnection {
 public:
  explicit RawConnection(const std::string& path) {
    // EXPECT, because gtest's ASSERT macros contain a plain return statement and cannot be used in
    // a constructor.
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    // Waits up to five seconds for a lock the store holds instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
  }
  ~RawConnection() { sqlite3_close(db_); }

  void exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // SQLite allocated the message, so its own free must release it; null, when there was no
    // error, is accepted.
    sqlite3_free(error);
  }

  std::string pragma(const std::string& name) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, ("PRAGMA " + name).c_str(), -1, &s, nullptr), SQLITE_OK);
    std::string out;
    if (sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
  }

  // The stored value's SQL type and text, or nothing when the key is absent.
  std::optional<std::pair<int, std::string>> value(const std::string& key) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr), SQLITE_OK);
    // Length -1 reads the key up to its first NUL byte, so this helper cannot look up a key with a
    // NUL inside.
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<std::pair<int, std::string>> out;
    if (sqlite3_step(s) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      const int type = sqlite3_column_type(s, 0);
      out.emplace(type, text ? text : "");
    }
    sqlite3_finalize(s);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(PrefsTest, AbsentKeysReadAsDefaults) {
  // The folder is new, so neither key exists; calls without a second argument take the declared
  // defaults, 0 and "".
  EXPECT_EQ(PreferenceStore::getInt("cashin"), 0);
  EXPECT_EQ(PreferenceStore::getInt("cashin", 7), 7);
  EXPECT_EQ(PreferenceStore::getString("MoreApps"), "");
  EXPECT_EQ(PreferenceStore::getString("MoreApps", "none"), "none");
  EXPECT_FALSE(PreferenceStore::hasKey("cashin"));
}

TEST_F(PrefsTest, IntegersSurviveReopenAcrossTheWholeRange) {
  // INT32_MIN and INT32_MAX are the inclusive edges of getInt's range check, so both must pass it.
  const std::map<std::string, int32_t> values = {{"min", INT32_MIN}, {"minus_one", -1},  {"zero", 0},
                                                 {"one", 1},         {"max", INT32_MAX}, {"cashin", 123456}};
  for (const auto& [key, v] : values) PreferenceStore::setInt(key, v);
  reopen();
  for (const auto& [key, v] : values) {
    // 99 is none of the stored values, so a lost row cannot be mistaken for a match.
    EXPECT_EQ(PreferenceStore::getInt(key, 99), v) << key;
    EXPECT_TRUE(PreferenceStore::hasKey(key)) << key;
  }
}

TEST_F(PrefsTest, StringsSurviveReopenByteForByte) {
  // Text is bound with its byte length and read back by byte count, so an inner NUL does not end
  // it, and quotes never become part of the SQL. The explicit lengths 7 and 3 keep the bytes after
  // the NUL, which a bare literal would lose.
  const std::map<std::string, std::string> values = {{"empty", ""},
                                                     {"ascii", "com.brambleyard.heavyparking"},
                                                     {"utf8", "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x9a\x9a"},
                                                     {"quotes", "it's \"quoted\"; DROP TABLE prefs; --"},
                                                     {std::string("nul\0key", 7), std::string("a\0b", 3)},
                                                     {"long", std::string(100000, 'z')}};
  for (const auto& [key, v] : values) PreferenceStore::setString(key, v);
  reopen();
  for (const auto& [key, v] : values) {
    const std::string read = PreferenceStore::getString(key, "default");
    EXPECT_TRUE(read == v) << key << ": read " << read.size() << " bytes, wrote " << v.size();
  }
  EXPECT_TRUE(PreferenceStore::hasKey("empty"));  // an empty string is a value, not an absence
}

TEST_F(PrefsTest, ReadingTheOtherTypeGivesTheDefault) {
  // "12" could be converted to a number, but the column has no declared type, so it stays TEXT and
  // getInt turns it down by its type.
  PreferenceStore::setString("text", "12");
  PreferenceStore::setInt("number", 5);
  EXPECT_EQ(PreferenceStore::getInt("text", -1), -1);
  EXPECT_EQ(PreferenceStore::getString("number", "d"), "d");
  // Writing the other type replaces the value and its type.
  PreferenceStore::setInt("text", 3);
  EXPECT_EQ(PreferenceStore::getInt("text"), 3);
  EXPECT_EQ(PreferenceStore::getString("text", "d"), "d");
}

TEST_F(PrefsTest, WritesAreSharedWithAnotherConnectionBothWays) {
  // Stays open through the whole test, so two connections hold the database at once and each has
  // to see the other's commits.
  RawConnection other(path);

  PreferenceStore::setInt("cashin", 41);
  PreferenceStore::setString("BundleIdentifier", "com.example");
  // Comparing the SQL type as well shows that setInt stored an INTEGER and not the text "41".
  EXPECT_EQ(other.value("cashin"), std::make_pair(SQLITE_INTEGER, std::string("41")));
  EXPECT_EQ(other.value("BundleIdentifier"), std::make_pair(SQLITE_TEXT, std::string("com.example")));

  // No cache: a value written behind the store's back is what the next read returns.
  EXPECT_EQ(PreferenceStore::getInt("cashin"), 41);
  other.exec("UPDATE prefs SET value = 42 WHERE key = 'cashin'");
  EXPECT_EQ(PreferenceStore::getInt("cashin"), 42);
  other.exec("INSERT INTO prefs (key, value) VALUES ('MoreApps', 'market://dev')");
  EXPECT_EQ(PreferenceStore::getString("MoreApps"), "market://dev");
  other.exec("DELETE FROM prefs WHERE key = 'BundleIdentifier'");
  EXPECT_FALSE(PreferenceStore::hasKey("BundleIdentifier"));
  // A wider integer than ours is not an int32 value.
  other.exec("INSERT INTO prefs (key, value) VALUES ('wide', 4294967296)");
  // 4294967296 is 2^32, which would become 0 if cut to 32 bits; getting -7 shows that the range
  // check refused it.
  EXPECT_EQ(PreferenceStore::getInt("wide", -7), -7);
}

TEST_F(PrefsTest, FileIsInWalMode) {
  PreferenceStore::setInt("cashin", 1);
  RawConnection other(path);
  // journal_mode is a property of the file, so an unrelated connection reports it too.
  EXPECT_EQ(other.pragma("journal_mode"), "wal");
  // Checked while the store is still open: when the last connection closes, SQLite normally copies
  // the WAL into the database and deletes it.
  EXPECT_TRUE(fs::exists(path + "-wal"));
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
  PreferenceStore::setInt("a", 1);
  PreferenceStore::setString("b", "two");
  PreferenceStore::setInt("c", 3);
  PreferenceStore::deleteKey("a");
  // Deleting an absent key matches no row, which is still a successful statement.
  PreferenceStore::deleteKey("never-written");
  EXPECT_FALSE(PreferenceStore::hasKey("a"));
  EXPECT_EQ(PreferenceStore::getInt("a", 9), 9);
  EXPECT_TRUE(PreferenceStore::hasKey("b"));
  using Entry = std::pair<std::string, PreferenceStore::Value>;
  // Comparing the whole list checks the key order, the type of each value, and that nothing else
  // is left.
  EXPECT_EQ(PreferenceStore::snapshot(), (std::vector<Entry>{{"b", std::string("two")}, {"c", 3}}));
  PreferenceStore::deleteAll();
  // Shows that the deletion is in the file and not just in the connection that made it.
  reopen();
  EXPECT_FALSE(PreferenceStore::hasKey("b"));
  EXPECT_FALSE(PreferenceStore::hasKey("c"));
}

TEST_F(PrefsTest, ListenersHearCommittedWritesUntilRemoved) {
  std::vector<std::pair<std::string, PreferenceStore::Value>> heard;
  // The lambda holds `heard` by reference, so it must be removed before this test returns.
  const int handle = PreferenceStore::addWriteListener(
      [&](const std::string& key, const PreferenceStore::Value& value) { heard.emplace_back(key, value); });
  PreferenceStore::setInt("cashin", 300);
  PreferenceStore::setString("MoreApps", "market://dev");
  PreferenceStore::deleteKey("cashin");  // deletions are not writes of a value
  PreferenceStore::removeWriteListener(handle);
  PreferenceStore::setInt("cashin", 600);

  using Heard = std::pair<std::string, PreferenceStore::Value>;
  // The later 600 is absent because it was written after the removal.
  const std::vector<Heard> expected = {{"cashin", PreferenceStore::Value(int32_t{300})},
                                       {"MoreApps", PreferenceStore::Value(std::string("market://dev"))}};
  EXPECT_EQ(heard, expected);
}

// On the first write the self-removing listener, handle h, drops itself and adds a late one as h +
// 2; then the steady one, h + 1, is called. notify stops at the last handle given out before its
// walk began, so the late one waits. The second write reaches steady and late, which gives 1, 2
// and 1 calls.
TEST_F(PrefsTest, ListenersMayChangeTheListDuringACall) {
  int selfRemovingCalls = 0;
  int lateCalls = 0;
  int steadyCalls = 0;
  // Captured by reference, since the handle is known only once addWriteListener has returned; the
  // listener first runs at the write further down.
  int selfHandle = 0;
  selfHandle = PreferenceStore::addWriteListener([&](const std::string&, const PreferenceStore::Value&) {
    ++selfRemovingCalls;
    // Erases the map entry of the function now running; notify keeps its own shared_ptr, so the
    // captures stay alive. The store's mutex is recursive, so this thread may enter it again.
    PreferenceStore::removeWriteListener(selfHandle);
    // Reading and adding from inside the call are allowed as well.
    EXPECT_EQ(PreferenceStore::getInt("k"), 1);
    PreferenceStore::addWriteListener(
        [&](const std::string&, const PreferenceStore::Value&) { ++lateCalls; });
  });
  const int steady = PreferenceStore::addWriteListener(
      [&](const std::string&, const PreferenceStore::Value&) { ++steadyCalls; });
  PreferenceStore::setInt("k", 1);
  PreferenceStore::setInt("k", 2);
  EXPECT_EQ(selfRemovingCalls, 1);
  EXPECT_EQ(steadyCalls, 2);
  EXPECT_EQ(lateCalls, 1);  // added during the first write, so it heard only the second
  PreferenceStore::removeWriteListener(steady);
  PreferenceStore::removeWriteListener(selfHandle + 2);  // the late one
}

// A batch over a store whose writes start failing after `steps` statements: all
// of it or nothing is kept, and a failure is logged and heard by no listener.
TEST_F(PrefsTest, SetAllKeepsAllOrNothing) {
  PreferenceStore::setInt("cashin", 1500);
  const std::vector<PreferenceStore::Write> purchase = {
      {"cashin", int32_t{0}}, {"car1", int32_t{1}}, {"label", std::string("bought")}};
  // The batch has three writes: with 0, 1 or 2 steps the first, second or third one fails, and
  // with 3 they all pass. BEGIN and COMMIT do not use up steps.
  for (int steps = 0; steps <= 3; ++steps) {
    SCOPED_TRACE("writes fail after " + std::to_string(steps) + " steps");
    // The starting values are put back before the failure is set up, because setInt and deleteKey
    // draw on the same step count.
    PreferenceStore::setInt("cashin", 1500);
    PreferenceStore::deleteKey("car1");
    PreferenceStore::deleteKey("label");
    int heard = 0;
    const int handle = PreferenceStore::addWriteListener(
        [&](const std::string&, const PreferenceStore::Value&) { ++heard; });
    LogCapture log;
    PreferenceStore::failWritesAfterForTesting(steps);
    const bool kept = PreferenceStore::setAll(purchase);
    // Must come before the next round, whose own set-up writes would fail otherwise.
    PreferenceStore::failWritesAfterForTesting(-1);
    PreferenceStore::removeWriteListener(handle);
    // The result is judged through a new connection, so a rolled-back write that lingered in the
    // file would show.
    reopen();
    const bool whole = steps >= 3;
    EXPECT_EQ(kept, whole);
    EXPECT_EQ(PreferenceStore::getInt("cashin"), whole ? 0 : 1500);
    EXPECT_EQ(PreferenceStore::hasKey("car1"), whole);
    EXPECT_EQ(PreferenceStore::hasKey("label"), whole);
    // Listeners are told only after the commit, once for each write of the batch.
    EXPECT_EQ(heard, whole ? 3 : 0);
    if (whole) {
      EXPECT_TRUE(log.lines.empty());
    } else {
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].find("cashin, car1, label"), std::string::npos) << log.lines[0];
      // The injected failure carries SQLite's own text for SQLITE_FULL, "database or disk is
      // full".
      EXPECT_NE(log.lines[0].find("full"), std::string::npos) << log.lines[0];
    }
  }
  // The store takes ordinary writes again afterwards.
  PreferenceStore::setInt("cashin", 7);
  EXPECT_EQ(PreferenceStore::getInt("cashin"), 7);
}

TEST_F(PrefsTest, WithoutAStoreReadsGiveDefaultsAndWritesAreDroppedWithALine) {
  PreferenceStore::setInt("cashin", 5);
  PreferenceStore::close();
  int heard = 0;
  const int handle =
      PreferenceStore::addWriteListener([&](const std::string&, const PreferenceStore::Value&) { ++heard; });
  LogCapture log;
  EXPECT_FALSE(PreferenceStore::isOpen());
  EXPECT_EQ(PreferenceStore::getInt("cashin", 3), 3);
  EXPECT_EQ(PreferenceStore::getString("cashin", "s"), "s");
  EXPECT_FALSE(PreferenceStore::hasKey("cashin"));
  PreferenceStore::setInt("cashin", 6);
  PreferenceStore::setString("MoreApps", "x");
  // The reads logged nothing and the two writes one line each. ASSERT ends the test here, before a
  // shorter list is indexed.
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[0].find("dropped"), std::string::npos);
  EXPECT_NE(log.lines[0].find("cashin"), std::string::npos);
  EXPECT_NE(log.lines[1].find("MoreApps"), std::string::npos);
  // A dropped write returns before notify, so no listener hears of a value that was not kept.
  EXPECT_EQ(heard, 0);
  PreferenceStore::removeWriteListener(handle);
  reopen();
  EXPECT_EQ(PreferenceStore::getInt("cashin"), 5);  // the dropped write really was dropped
}

// Ways a file at the store's path can be unusable as our store.
enum class Damage { kGarbage, kSqliteHeaderThenGarbage, kForeignTable, kCorruptPages };

// `name` becomes the last part of the test's name and also its text in failure messages.
struct DamageCase {
  const char* name;
  Damage damage;
};

// gtest finds this through argument-dependent lookup, so it has to live in DamageCase's namespace;
// without it gtest would print the struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Runs one test body over several kinds of unusable file, reusing the folder, path, reopen() and
// TearDown of PrefsTest.
class PrefsDamageTest : public PrefsTest, public testing::WithParamInterface<DamageCase> {
 protected:
  void SetUp() override {}  // each case prepares the file before opening

  void damageFile() {
    switch (GetParam().damage) {
      case Damage::kGarbage:
        ASSERT_TRUE(Files::writeTextAtomic(path, std::string(4096, '\x5a') + "not a database"));
        // Gives moveAside a side file to take along; the test looks for this text under the new
        // name.
        ASSERT_TRUE(Files::writeTextAtomic(path + "-wal", "stale wal garbage"));
        break;
      case Damage::kSqliteHeaderThenGarbage:
        // The length 16 keeps the NUL that ends SQLite's header string; without it the literal
        // would stop one byte short.
        ASSERT_TRUE(
            Files::writeTextAtomic(path, std::string("SQLite format 3\0", 16) + std::string(8192, '\xee')));
        break;
      case Damage::kForeignTable: {
        // A healthy database, so quick_check passes and CREATE TABLE IF NOT EXISTS changes
        // nothing. Preparing the store's statements then fails for want of its columns, which
        // tryOpen counts as damage. The braces close this connection before the store opens the
        // file.
        RawConnection other(path);
        other.exec("CREATE TABLE prefs (something_else INTEGER)");
        break;
      }
      case Damage::kCorruptPages: {
        ASSERT_TRUE(PreferenceStore::open(path));
        for (int i = 0; i < 2000; ++i)
          PreferenceStore::setString("key" + std::to_string(i), std::string(200, 'v'));
        PreferenceStore::close();  // the last connection checkpoints the WAL into the file
        auto bytes = Files::readText(path);
        // 2000 values of 200 bytes make 400,000 bytes, so a file of 64 KiB or less would mean the
        // rows never reached it.
        ASSERT_TRUE(bytes && bytes->size() > 64 * 1024);
        // Keep the header page, scribble over every page after it.
        for (size_t i = 4096; i < bytes->size(); ++i) (*bytes)[i] = static_cast<char>(i * 131);
        ASSERT_TRUE(Files::writeTextAtomic(path, *bytes));
        break;
      }
    }
  }
};

TEST_P(PrefsDamageTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  damageFile();
  // Read after the damage and before open, as the reference for the copy that is moved aside.
  const auto damagedBytes = Files::readText(path);
  ASSERT_TRUE(damagedBytes.has_value());

  LogCapture log;
  ASSERT_TRUE(PreferenceStore::open(path));

  // The database itself, not the -wal and -shm files that went with it.
  std::vector<std::string> aside;
  for (const std::string& name : filesStartingWith("prefs.sqlite.damaged-")) {
    // Side files share the prefix but end in -wal or -shm, so only a name ending in the digits of
    // the time counts.
    if (std::regex_match(name, std::regex(R"(prefs\.sqlite\.damaged-\d+)"))) aside.push_back(name);
  }
  ASSERT_EQ(aside.size(), 1u);
  const std::string asidePath = (tmp / aside.front()).string();
  // Kept whole for a later look (compared as a flag: a failure would print megabytes).
  EXPECT_TRUE(Files::readText(asidePath) == damagedBytes);
  // One line has to cover both the damage and the fresh start.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(path), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find(asidePath), std::string::npos) << log.lines[0];
  if (GetParam().damage == Damage::kGarbage) {
    EXPECT_EQ(Files::readText(asidePath + "-wal"), "stale wal garbage");
  }

  // The fresh store is empty, works, and lasts.
  const size_t movedFiles = filesStartingWith("prefs.sqlite.damaged-").size();
  // The kCorruptPages case had stored key1, so finding it here would mean old data came through.
  EXPECT_FALSE(PreferenceStore::hasKey("key1"));
  PreferenceStore::setInt("cashin", 300);
  reopen();
  EXPECT_EQ(PreferenceStore::getInt("cashin"), 300);
  EXPECT_EQ(filesStartingWith("prefs.sqlite.damaged-").size(), movedFiles);  // no second move
}

// The lambda names each case after its DamageCase; gtest needs these names to be distinct and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, PrefsDamageTest,
    testing::Values(DamageCase{"Garbage", Damage::kGarbage},
                    DamageCase{"SqliteHeaderThenGarbage", Damage::kSqliteHeaderThenGarbage},
                    DamageCase{"ForeignTable", Damage::kForeignTable},
                    DamageCase{"CorruptPages", Damage::kCorruptPages}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(PrefsOpenTest, UnopenablePathIsNotTakenForDamage) {
  TempFolder tmp;
  fs::create_directory(tmp / "a-folder");
  // SQLite can open neither: the first is a directory, and the second lies in a folder that does
  // not exist, which SQLITE_OPEN_CREATE does not make. Both end as kFailed, so open() logs one
  // line and moves nothing.
  const std::string cases[] = {(tmp / "a-folder").string(), (tmp / "missing/prefs.sqlite").string()};
  for (const std::string& path : cases) {
    LogCapture log;
    EXPECT_FALSE(PreferenceStore::open(path)) << path;
    EXPECT_FALSE(PreferenceStore::isOpen());
    ASSERT_EQ(log.lines.size(), 1u) << path;
    EXPECT_NE(log.lines[0].find(path), std::string::npos);
    EXPECT_EQ(PreferenceStore::getInt("cashin", 4), 4);
  }
  EXPECT_TRUE(fs::is_directory(tmp / "a-folder"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path())) ++entries;
  EXPECT_EQ(entries, 1);  // nothing was moved aside or created
}

// Reads whole ints from the pipe until the writer is gone.
std::vector<int> readReported(int fd) {
  std::vector<int> out;
  int value = 0;
  size_t have = 0;
  char* bytes = reinterpret_cast<char*>(&value);
  for (;;) {
    // A read may return part of an int, so `have` counts the bytes so far and each call asks only
    // for the rest. With 4-byte ints, a read of 3 bytes is followed by a request for 1.
    const ssize_t n = ::read(fd, bytes + have, sizeof value - have);
    // End of the pipe, reached once every write end is closed; an incomplete int is left out of
    // the result.
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the call before it read anything, so it is tried again.
      if (errno == EINTR) continue;
      break;
    }
    have += static_cast<size_t>(n);
    if (have == sizeof value) {
      out.push_back(value);
      have = 0;
    }
  }
  return out;
}

// The child commits writes and reports each round through a pipe until SIGKILL ends it, so it gets
// no chance to close the store or checkpoint the WAL. The parent then opens the same path and
// looks for every reported write. This covers the death of the process, not a power cut.
TEST(PrefsCrashTest, KillDuringWritesLosesNoCommittedWrite) {
  TempFolder tmp;
  const std::string path = (tmp / "prefs.sqlite").string();
  PreferenceStore::close();  // the child must not inherit an open connection

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    Log::setStderr(false);
    // _exit ends the forked copy without running the exit handlers it inherited from the test
    // program.
    if (!PreferenceStore::open(path)) ::_exit(2);
    for (int i = 0;; ++i) {
      // Two separate commits: a kill between them leaves key<i> stored while `last` still holds i
      // - 1.
      PreferenceStore::setInt("key" + std::to_string(i), i);
      PreferenceStore::setInt("last", i);
      // Reported only once both writes have returned, so each reported i is committed.
      if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(3);
    }
  }
  ::close(fds[1]);

  // Let it get going, then kill it mid-stream.
  std::vector<int> reported;
  int value = 0;
  while (reported.size() < 300) {
    // A write this small goes into a pipe whole, so a full int is expected. If the child ends
    // early, read returns 0 and the test fails here instead of hanging.
    ASSERT_EQ(::read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
    reported.push_back(value);
  }
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child that left by itself, with code 2 or 3, was not stopped in the middle of its writes and
  // would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended otherwise: " << status;
  // The pipe still holds what the child reported before it died, and those writes were committed
  // as well. The parent has closed its own write end, so the reading comes to an end.
  for (const int v : readReported(fds[0])) reported.push_back(v);
  ::close(fds[0]);

  ASSERT_TRUE(PreferenceStore::open(path));
  for (size_t n = 0; n < reported.size(); ++n) {
    // The child counts from 0 without gaps, so report n must be n.
    ASSERT_EQ(reported[n], static_cast<int>(n));
    ASSERT_EQ(PreferenceStore::getInt("key" + std::to_string(n), -1), static_cast<int>(n))
        << "lost write " << n;
  }
  // At least, not equal: the child may have committed a round it could not report. If 350 was the
  // last report and the kill came after both writes of 351, `last` reads 351.
  EXPECT_GE(PreferenceStore::getInt("last", -1), reported.back());
  // There is no fixture here, so the test closes the process-wide store itself.
  PreferenceStore::close();
}

}  // namespace
}  // namespace engine
