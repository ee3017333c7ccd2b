// The preference store's write-then-read round trip against the same work done with
// bare SQLite prepared statements: the store's own overhead is the ratio of the two.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/prefs/prefs.h"

namespace {

// A database file of its own per benchmark, removed with its -wal and -shm afterwards.
class BenchFile {
 public:
  // The process id in the name keeps two bench processes running at the same time off each other's
  // file.
  explicit BenchFile(const char* name)
      : path_((std::filesystem::temp_directory_path() /
               ("brambleyard-" + std::string(name) + "-" + std::to_string(::getpid()) + ".sqlite"))
                  .string()) {
    // Files left at this path by a process that died would carry old rows into the run, so they go
    // before the database is opened.
    remove();
  }
  ~BenchFile() { remove(); }
  const std::string& path() const { return path_; }

 private:
  void remove() const {
    // Passing ec picks the overload that does not throw, so a suffix with no file behind it is
    // simply passed over.
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path_ + suffix, ec);
  }
  std::string path_;
};

void BM_PrefsWriteRead(benchmark::State& state) {
  BenchFile file("prefs-bench");
  if (!engine::PreferenceStore::open(file.path())) {
    state.SkipWithError("cannot open the store");
    return;
  }
  // Counting up makes each write store a value that differs from the last: 1, then 2, then 3.
  int32_t value = 0;
  for (auto _ : state) {
    engine::PreferenceStore::setInt("cashin", ++value);
    benchmark::DoNotOptimize(engine::PreferenceStore::getInt("cashin"));
  }
  // Closed while file is still in scope, so the store has let go of the database before ~BenchFile
  // deletes it.
  engine::PreferenceStore::close();
}
BENCHMARK(BM_PrefsWriteRead);

// The same table, pragmas, upsert and select as the store, with nothing around them.
void BM_PrefsWriteRead_Baseline(benchmark::State& state) {
  BenchFile file("prefs-bench-baseline");
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.path().c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK ||
      sqlite3_exec(db,
                   "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                   "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the baseline database");
    // SQLite usually hands back a handle even when opening fails, and that handle must be closed
    // too; closing null does nothing.
    sqlite3_close(db);
    return;
  }
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v3(db,
                     "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                     -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
  sqlite3_prepare_v3(db, "SELECT value FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &select,
                     nullptr);
  constexpr char kKey[] = "cashin";
  int32_t value = 0;
  for (auto _ : state) {
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, which works because
    // kKey outlives both statements. The length leaves out the terminator: 7 - 1 = 6 bytes.
    sqlite3_bind_text64(upsert, 1, kKey, sizeof kKey - 1, SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(upsert, 2, ++value);
    if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError("upsert failed");
    sqlite3_reset(upsert);
    sqlite3_bind_text64(select, 1, kKey, sizeof kKey - 1, SQLITE_STATIC, SQLITE_UTF8);
    int32_t read = 0;
    if (sqlite3_step(select) == SQLITE_ROW && sqlite3_column_type(select, 0) == SQLITE_INTEGER) {
      read = sqlite3_column_int(select, 0);
    }
    // The select stopped at its row and not at its end, so this reset is what ends the read and
    // lets the key be bound again.
    sqlite3_reset(select);
    benchmark::DoNotOptimize(read);
  }
  // Statements go before the connection, since sqlite3_close refuses with SQLITE_BUSY while one is
  // still open.
  sqlite3_finalize(upsert);
  sqlite3_finalize(select);
  sqlite3_close(db);
}
BENCHMARK(BM_PrefsWriteRead_Baseline);

}  // namespace
