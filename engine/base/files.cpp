/*
 * Resolves the asset and data folders and reads and writes whole files through POSIX descriptors.
 * Folder setters and getters share one state behind a mutex: a setter stores a path, and a getter
 * fills an empty one from the defaults and keeps the answer. readText takes whatever can be read,
 * while readFile first checks the kind and size of what it opened and then hands the descriptor to
 * readStream, which enforces the cap. Writing goes through a temporary file in a fixed order:
 * write, sync, close, rename, folder sync.
 */
#include "engine/base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/base/log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

struct Folders {
  std::mutex mutex;
  fs::path asset;  // empty: not resolved yet
  fs::path data;
  bool dataReady = false;  // created (or creation tried and logged)
};

Folders& folders() {
  static Folders f;
  return f;
}

// An unset variable and an empty one look the same to callers. The view points into the
// environment's own storage, so it is turned into a path at once and not kept.
std::string_view environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string_view(v) : std::string_view();
}

fs::path executableFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

fs::path defaultAssetFolder() {
  if (const std::string_view env = environment("BRAMBLEYARD_ASSETS"); !env.empty()) return fs::path(env);
  const fs::path exeFolder = executableFolder();
  if (!exeFolder.empty()) {
    if (fs::path beside = Files::assetFolderBeside(exeFolder); !beside.empty()) return beside;
  }
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  return ec ? fs::path("assets") : cwd / "assets";
}

std::string errnoText(int err) { return std::strerror(err); }

// Writes all of `text`, resuming after signals and short writes.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // write may take fewer bytes than asked; the rest stays in `text` for the next round. On
    // failure errno is left as write set it, for the caller to report.
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// After a rename the new directory entry is durable only once the folder itself is synced.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void Files::setAssetFolder(const fs::path& folder) {
  Folders& f = folders();
  std::lock_guard lock(f.mutex);
  f.asset = folder;
}

fs::path Files::assetFolder() {
  Folders& f = folders();
  std::lock_guard lock(f.mutex);
  if (f.asset.empty()) f.asset = defaultAssetFolder();
  return f.asset;
}

fs::path Files::assetFolderBeside(const fs::path& programFolder) {
  // Installed first: a prefix such as /tmp/x may well have an unrelated assets/ two levels up.
  const fs::path candidates[] = {programFolder / ".." / "share" / "brambleyard",
                                 programFolder / ".." / ".." / "assets"};
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    // Normalizing works on the text alone: /usr/bin/../share/brambleyard becomes
    // /usr/share/brambleyard.
    if (fs::is_directory(candidate, ec)) return candidate.lexically_normal();
  }
  return {};
}

fs::path Files::defaultDataFolder() {
  // The base directory rules ignore a relative XDG_DATA_HOME as invalid.
  const std::string_view xdg = environment("XDG_DATA_HOME");
  if (!xdg.empty() && fs::path(xdg).is_absolute()) return fs::path(xdg) / "brambleyard";
  const std::string_view home = environment("HOME");
  if (!home.empty()) return fs::path(home) / ".local" / "share" / "brambleyard";
  // No home at all (a bare service account): keep the data beside the working directory.
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  return (ec ? fs::path(".") : cwd) / ".brambleyard";
}

void Files::setDataFolder(const fs::path& folder) {
  Folders& f = folders();
  std::lock_guard lock(f.mutex);
  f.data = folder;
  f.dataReady = false;
}

fs::path Files::dataFolder() {
  Folders& f = folders();
  std::lock_guard lock(f.mutex);
  if (f.data.empty()) f.data = defaultDataFolder();
  if (!f.dataReady) {
    // Set before the attempt, so a folder that cannot be created is logged once and not on every
    // call. setDataFolder clears it to allow another try.
    f.dataReady = true;
    std::error_code ec;
    fs::create_directories(f.data, ec);
    if (ec) Log::warning("files: cannot create data folder " + f.data.string() + ": " + ec.message());
  }
  return f.data;
}

std::optional<std::string> Files::readText(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  struct stat st {};
  // The size is just a hint to avoid regrowing the string; the loop below reads until end of file,
  // so a file that reports size 0 or grows meanwhile is still read whole.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    text.reserve(static_cast<size_t>(st.st_size));
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;  // a folder, a device error: no partial text
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

std::string Files::sizeText(std::size_t bytes) {
  // A unit is used only when it divides evenly: 4194304 gives "4 MiB", 16384 gives "16 KiB", but
  // 1536 stays "1536 bytes". The lower bounds keep 0 from becoming "0 MiB".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::optional<std::string> Files::readStream(int fd, std::size_t maxBytes, const std::string& name,
                                             std::string* error) {
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    // One byte more than the cap tells a file of exactly the cap from a larger one.
    const std::size_t room = maxBytes + 1 - text.size();
    // With a cap of 10 and 10 bytes already read, room is 1: end of file then means success, and
    // one more byte means too large. Room cannot reach 0 here, as a text over the cap has already
    // returned, so a read of 0 does mean the end.
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = "cannot read " + name + ": " + errnoText(errno);
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > maxBytes) {
      if (error) *error = name + " is larger than " + sizeText(maxBytes);
      return std::nullopt;
    }
  }
  return text;
}

std::optional<std::string> Files::readFile(const fs::path& path, std::size_t maxBytes, std::string_view what,
                                           std::string* error) {
  const std::string name = std::string(what) + " " + path.string();
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (error) *error = "cannot read " + name + ": " + errnoText(errno);
    return std::nullopt;
  }
  struct stat st {};
  std::optional<std::string> text;
  // The checks look at the open descriptor, not the path, so they hold for the very file that is
  // read even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    if (error) *error = "cannot read " + name + ": " + errnoText(errno);
  } else if (S_ISDIR(st.st_mode)) {
    if (error) *error = name + " is a folder, not a file";
  } else if (!S_ISREG(st.st_mode)) {
    if (error) *error = name + " is not a regular file";
  } else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    if (error) *error = name + " is larger than " + sizeText(maxBytes);
  } else {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    text = readStream(fd, maxBytes, name, error);  // a file that grows meanwhile stays capped
  }
  ::close(fd);
  return text;
}

bool Files::writeTextAtomic(const fs::path& path, std::string_view text) {
  // A name no other writer (thread or process) picks: pid plus a per-process counter.
  static std::atomic<unsigned> counter{0};
  // The temporary name extends the full target path, so both lie in the same folder; rename cannot
  // move a file across filesystems.
  fs::path temp = path;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  // O_EXCL makes the open fail if the name exists, so a leftover file is never overwritten.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::warning("files: cannot write " + path.string() + ": " + errnoText(errno));
    return false;
  }
  bool ok = writeAll(fd, text);
  // errno is saved right after each failing step, because the close and unlink that follow may
  // change it.
  int err = ok ? 0 : errno;
  // The data must be on disk before the rename; otherwise a crash could leave the final name
  // pointing at incomplete contents.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  // close runs whatever happened before, so the descriptor is not leaked, but its error counts
  // only when no earlier step failed.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    Log::warning("files: cannot write " + path.string() + ": " + errnoText(err));
    return false;
  }
  syncFolder(path.parent_path());
  return true;
}

bool Files::exists(const fs::path& path) {
  std::error_code ec;
  // The error_code overload turns a failed lookup, such as a folder without search permission,
  // into false instead of an exception.
  return fs::exists(path, ec);
}

}  // namespace engine
