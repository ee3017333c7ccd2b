// The preference store: the game's whole saved state, a process-wide map from
// string keys to 32-bit integers or UTF-8 strings, kept in an SQLite file.
//
// Durable and shared:
// - every write is committed (and synced, WAL with synchronous=FULL) before it returns;
// - every read asks the database, so a write by other code or another process
//   is seen by the next read; no value is cached.
// A key holds one type at a time: reading an integer key as a string, or the
// reverse, gives the default, and so does an absent key.
//
// Never fatal: with no store open reads give their defaults and each write is
// dropped with a log line. A file that is not a sound database is moved aside to
// `<path>.damaged-<unix time>` (its -wal and -shm files with it), the log names
// both paths, and a fresh store starts at the original path.
//
// Main-thread use is the norm; calls from other threads are serialised.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class PreferenceStore {
 public:
  using Value = std::variant<int32_t, std::string>;
  // Hears every committed write (not deletions), after the commit.
  using WriteListener = std::function<void(const std::string& key, const Value& value)>;

  // Opens, or creates, the store at `path`, closing any store open before. False when
  // no store could be opened even after moving a damaged file aside (logged).
  static bool open(const std::string& path);
  static void close();
  static bool isOpen();

  static int32_t getInt(std::string_view key, int32_t defaultValue = 0);
  static void setInt(std::string_view key, int32_t value);

  static std::string getString(std::string_view key, std::string_view defaultValue = "");
  static void setString(std::string_view key, std::string_view value);

  // Several writes as one SQLite transaction: all are committed, or (on any
  // failure, a full disk say) none is and the store is as it was before. False
  // on failure, with a log line. Listeners hear each write after the commit.
  using Write = std::pair<std::string, Value>;
  static bool setAll(const std::vector<Write>& writes);

  // For tests: the next `steps` write statements run, every later one fails as
  // on a full disk. A negative count ends the failures.
  static void failWritesAfterForTesting(int steps);

  static bool hasKey(std::string_view key);
  // Every key with its value, in key order (a dump for tests and scenario traces).
  static std::vector<std::pair<std::string, Value>> snapshot();
  static void deleteKey(std::string_view key);
  static void deleteAll();

  // Listeners may read, write and add or remove listeners (themselves included)
  // from inside the call; a listener added there first hears the next write.
  static int addWriteListener(WriteListener listener);
  static void removeWriteListener(int handle);
};

}  // namespace engine
