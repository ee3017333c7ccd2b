#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "engine/base/log.h"
#include "engine/prefs/saved_data_sync.h"

namespace engine {
namespace {

// One row per key. `value` has no declared type, so SQLite keeps each value as it was
// bound: INTEGER for setInt, TEXT for setString. The type tells the readers apart.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

// How long a write waits for another process's write to finish before it gives up.
constexpr int kBusyTimeoutMs = 5000;

struct Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;

  void close() {
    for (sqlite3_stmt** s : {&select, &upsert, &remove, &removeAll}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    sqlite3_close(db);
    db = nullptr;
  }
};

struct StoreState {
  // Recursive: listeners and log sinks run inside calls and may call the store again.
  std::recursive_mutex mutex;
  Connection connection;
  std::map<int, std::shared_ptr<const PreferenceStore::WriteListener>> listeners;
  int nextHandle = 1;
  int writeStepsLeft = -1;  // failure injection for tests; -1: none
};

StoreState& state() {
  static StoreState s;
  return s;
}

enum class Outcome { kOpen, kDamaged, kFailed };

struct Attempt {
  Outcome outcome;
  std::string reason;
};

bool isDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A failure's meaning: a file SQLite cannot read as a database is damaged; a busy,
// read-only or full disk is not the file's fault and must not get it moved aside.
Attempt failure(sqlite3* db, int rc, const char* step, bool schemaStep = false) {
  std::string reason = std::string(step) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  const bool damaged = isDamageCode(rc) || (schemaStep && (rc & 0xff) == SQLITE_ERROR);
  return {damaged ? Outcome::kDamaged : Outcome::kFailed, std::move(reason)};
}

// Runs a pragma and hands back the text of its first row ("" when it has none).
int pragma(sqlite3* db, const char* sql, std::string& firstRow) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc != SQLITE_OK) return rc;
  firstRow.clear();
  rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    if (const unsigned char* text = sqlite3_column_text(s, 0)) firstRow = reinterpret_cast<const char*>(text);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
  }
  sqlite3_finalize(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Opens `c` on `path` and checks it before changing anything in it, so a file that
// turns out not to be ours is moved aside as it was found. On kDamaged the connection
// is left open for the caller to move the files aside first: closing it would let
// SQLite delete a -wal file beside the damaged database.
Attempt tryOpen(const std::string& path, Connection& c) {
  int rc = sqlite3_open_v2(path.c_str(), &c.db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  const auto fail = [&](Attempt a) {
    if (a.outcome != Outcome::kDamaged) c.close();
    return a;
  };
  if (rc != SQLITE_OK) return fail(failure(c.db, rc, "open"));
  sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
#ifdef __EMSCRIPTEN__
  // A page's file system has no memory shared between processes; with the
  // file held exclusively, WAL keeps its index in the heap instead.
  if ((rc = sqlite3_exec(c.db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr)) != SQLITE_OK)
    return fail(failure(c.db, rc, "locking mode"));
#endif

  // The first statement that reads the file: a foreign file fails here with "not a database".
  std::string row;
  if ((rc = pragma(c.db, "PRAGMA quick_check", row)) != SQLITE_OK)
    return fail(failure(c.db, rc, "quick_check"));
  if (row != "ok") return fail({Outcome::kDamaged, "quick_check: " + row});
  if ((rc = sqlite3_exec(c.db, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) {
    return fail(failure(c.db, rc, "schema", true));
  }
  // A table of the same name but another shape (someone else's file) fails to prepare.
  const std::pair<const char*, sqlite3_stmt**> statements[] = {
      {kSelect, &c.select}, {kUpsert, &c.upsert}, {kDelete, &c.remove}, {kDeleteAll, &c.removeAll}};
  for (const auto& [sql, stmt] : statements) {
    if ((rc = sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr)) != SQLITE_OK) {
      return fail(failure(c.db, rc, "schema", true));
    }
  }
  // WAL lets readers in other processes see each commit; FULL syncs the WAL on every commit.
  if ((rc = pragma(c.db, "PRAGMA journal_mode = WAL", row)) != SQLITE_OK) {
    return fail(failure(c.db, rc, "journal mode"));
  }
  if (row != "wal") return fail({Outcome::kFailed, "journal mode: the file stays in mode \"" + row + "\""});
  if ((rc = pragma(c.db, "PRAGMA synchronous = FULL", row)) != SQLITE_OK) {
    return fail(failure(c.db, rc, "synchronous"));
  }
  return {Outcome::kOpen, {}};
}

// `<path>.damaged-<unix time>`, with a counter when that name is taken already.
std::string asideName(const std::string& path) {
  const std::string base = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string name = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(name, ec) || std::filesystem::exists(name + "-wal", ec); ++n) {
    name = base + "-" + std::to_string(n);
  }
  return name;
}

// Moves the database and its side files out of the way; false when the main file stays.
bool moveAside(const std::string& path, const std::string& aside, std::string& error) {
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    error = ec.message();
    return false;
  }
  // SQLite pairs "X-wal" with "X", so the damaged copy can still be opened for a look.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::filesystem::rename(path + suffix, aside + suffix, ec);
  }
  return true;
}

void bindText(sqlite3_stmt* s, int index, std::string_view text) {
  // A default-constructed view has no data pointer, which SQLite would take as NULL.
  sqlite3_bind_text64(s, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void logFailure(const char* what, std::string_view key, const std::string& error) {
  Log::warning(std::string("prefs: ") + what + " of \"" + std::string(key) + "\" failed: " + error);
}

// Steps a bound write statement; the error text on failure, empty on success.
std::string stepWrite(sqlite3* db, sqlite3_stmt* s) {
  int& left = state().writeStepsLeft;
  if (left == 0) {
    sqlite3_reset(s);
    return sqlite3_errstr(SQLITE_FULL);
  }
  if (left > 0) --left;
  const int rc = sqlite3_step(s);
  std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
  sqlite3_reset(s);
  return error;
}

// Runs a write statement whose parameters are bound; true once it is committed.
bool commit(sqlite3* db, sqlite3_stmt* s, const char* what, std::string_view key) {
  const std::string error = stepWrite(db, s);
  if (error.empty()) {
    persistSavedData();
    return true;
  }
  logFailure(what, key, error);
  return false;
}

void logDropped(std::string_view key) {
  Log::warning("prefs: no store open; dropped the write of \"" + std::string(key) + "\"");
}

void notify(StoreState& st, std::string_view key, PreferenceStore::Value value) {
  const std::string keyText(key);
  // Walk by handle, not by iterator: a listener may remove itself or others meanwhile.
  // Listeners added during the walk have larger handles than `last` and wait for the next write.
  const int last = st.nextHandle - 1;
  int after = 0;
  for (;;) {
    const auto it = st.listeners.upper_bound(after);
    if (it == st.listeners.end() || it->first > last) break;
    after = it->first;
    const auto listener = it->second;  // stays alive even if removed from inside the call
    (*listener)(keyText, value);
  }
}

// Steps the cached select for `key` and hands the row, if any, to `read`; the
// statement is reset before returning so no read transaction stays open.
template <typename Read>
void selectValue(Connection& c, std::string_view key, Read read) {
  bindText(c.select, 1, key);
  const int rc = sqlite3_step(c.select);
  if (rc == SQLITE_ROW) read(c.select);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    const std::string error = sqlite3_errmsg(c.db);
    sqlite3_reset(c.select);
    logFailure("read", key, error);
    return;
  }
  sqlite3_reset(c.select);
}

}  // namespace

bool PreferenceStore::open(const std::string& path) {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  Connection& c = st.connection;
  c.close();

  const Attempt first = tryOpen(path, c);
  if (first.outcome == Outcome::kOpen) return true;
  if (first.outcome == Outcome::kFailed) {
    Log::warning("prefs: cannot open " + path + " (" + first.reason + "); preferences will not be kept");
    return false;
  }

  // Still open on the damaged file (see tryOpen): move it aside, then let go of it.
  const std::string aside = asideName(path);
  std::string moveError;
  const bool moved = moveAside(path, aside, moveError);
  c.close();
  if (!moved) {
    Log::warning("prefs: " + path + " is damaged (" + first.reason + ") and cannot be moved to " + aside +
                 " (" + moveError + "); preferences will not be kept");
    return false;
  }
  const Attempt fresh = tryOpen(path, c);
  if (fresh.outcome != Outcome::kOpen) {
    c.close();
    Log::warning("prefs: " + path + " is damaged (" + first.reason + "); moved it to " + aside +
                 " but cannot start a fresh store (" + fresh.reason + ")");
    return false;
  }
  Log::warning("prefs: " + path + " is damaged (" + first.reason + "); moved it to " + aside +
               " and started a fresh store");
  return true;
}

void PreferenceStore::close() {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  st.connection.close();
}

bool PreferenceStore::isOpen() {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  return st.connection.db != nullptr;
}

int32_t PreferenceStore::getInt(std::string_view key, int32_t defaultValue) {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  if (!st.connection.db) return defaultValue;
  int32_t result = defaultValue;
  selectValue(st.connection, key, [&](sqlite3_stmt* s) {
    if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return;
    // Another writer may have stored a wider integer; that is no int32 of ours either.
    const sqlite3_int64 v = sqlite3_column_int64(s, 0);
    if (v >= INT32_MIN && v <= INT32_MAX) result = static_cast<int32_t>(v);
  });
  return result;
}

void PreferenceStore::setInt(std::string_view key, int32_t value) {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  Connection& c = st.connection;
  if (!c.db) return logDropped(key);
  bindText(c.upsert, 1, key);
  sqlite3_bind_int(c.upsert, 2, value);
  if (commit(c.db, c.upsert, "write", key) && !st.listeners.empty()) notify(st, key, value);
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  if (!st.connection.db) return std::string(defaultValue);
  std::string result(defaultValue);
  selectValue(st.connection, key, [&](sqlite3_stmt* s) {
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    result.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
  });
  return result;
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  Connection& c = st.connection;
  if (!c.db) return logDropped(key);
  bindText(c.upsert, 1, key);
  bindText(c.upsert, 2, value);
  if (commit(c.db, c.upsert, "write", key) && !st.listeners.empty()) notify(st, key, std::string(value));
}

bool PreferenceStore::setAll(const std::vector<Write>& writes) {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  Connection& c = st.connection;
  const std::string keys = [&] {
    std::string all;
    for (const auto& [key, value] : writes) all += (all.empty() ? "" : ", ") + key;
    return all;
  }();
  if (!c.db) {
    Log::warning("prefs: no store open; dropped the writes of " + keys);
    return false;
  }
  std::string error;
  if (sqlite3_exec(c.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    error = sqlite3_errmsg(c.db);
  for (std::size_t i = 0; error.empty() && i < writes.size(); ++i) {
    const auto& [key, value] = writes[i];
    bindText(c.upsert, 1, key);
    if (const auto* number = std::get_if<int32_t>(&value))
      sqlite3_bind_int(c.upsert, 2, *number);
    else
      bindText(c.upsert, 2, std::get<std::string>(value));
    error = stepWrite(c.db, c.upsert);
  }
  if (error.empty() && sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    error = sqlite3_errmsg(c.db);
  if (!error.empty()) {
    // Undoes every write of the batch; harmless when no transaction is open any more.
    if (sqlite3_get_autocommit(c.db) == 0) sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    Log::warning("prefs: writing " + keys + " failed, none of them was kept: " + error);
    return false;
  }
  persistSavedData();
  if (!st.listeners.empty())
    for (const auto& [key, value] : writes) notify(st, key, value);
  return true;
}

void PreferenceStore::failWritesAfterForTesting(int steps) {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  st.writeStepsLeft = steps < 0 ? -1 : steps;
}

bool PreferenceStore::hasKey(std::string_view key) {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  if (!st.connection.db) return false;
  bool found = false;
  selectValue(st.connection, key, [&](sqlite3_stmt*) { found = true; });
  return found;
}

std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::snapshot() {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  std::vector<std::pair<std::string, Value>> out;
  if (!st.connection.db) return out;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(st.connection.db, "SELECT key, value FROM prefs ORDER BY key", -1, &s, nullptr) !=
      SQLITE_OK)
    return out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    if (sqlite3_column_type(s, 1) == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(s, 1);
      if (v >= INT32_MIN && v <= INT32_MAX) out.emplace_back(std::move(key), static_cast<int32_t>(v));
    } else if (sqlite3_column_type(s, 1) == SQLITE_TEXT) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      out.emplace_back(std::move(key),
                       std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, 1))));
    }
  }
  sqlite3_finalize(s);
  return out;
}

void PreferenceStore::deleteKey(std::string_view key) {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  Connection& c = st.connection;
  if (!c.db) return logDropped(key);
  bindText(c.remove, 1, key);
  commit(c.db, c.remove, "delete", key);
}

void PreferenceStore::deleteAll() {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  Connection& c = st.connection;
  if (!c.db) return Log::warning("prefs: no store open; dropped the deletion of every key");
  commit(c.db, c.removeAll, "delete", "*");
}

int PreferenceStore::addWriteListener(WriteListener listener) {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  const int handle = st.nextHandle++;
  st.listeners.emplace(handle, std::make_shared<const WriteListener>(std::move(listener)));
  return handle;
}

void PreferenceStore::removeWriteListener(int handle) {
  StoreState& st = state();
  std::lock_guard lock(st.mutex);
  st.listeners.erase(handle);
}

}  // namespace engine
