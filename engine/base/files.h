// The two folders the game reads and writes, and whole-file text access.
//
// The asset folder holds installed, read-only data. Unless set (`--assets DIR`)
// it is $BRAMBLEYARD_ASSETS, else the one found from the folder of the executable
// (see assetFolderBeside), else `./assets`. The executable is found through
// /proc/self/exe, so a symbolic link to it elsewhere on PATH finds the same.
//
// The data folder holds everything the game keeps between runs. Unless set
// (`--data DIR`) it is $XDG_DATA_HOME/brambleyard, or $HOME/.local/share/brambleyard
// when XDG_DATA_HOME is unset, empty or not absolute (./.brambleyard with no home
// at all). It is created, with its parents, the first time it is asked for.
//
// Input that a program does not trust (scenarios, content files, a passphrase,
// standard input of a tool) is read with readFile/readStream: a size cap, and
// only regular files, so that /dev/zero or a FIFO without a writer is refused
// at once rather than filling memory or waiting for ever.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Files {
 public:
  // An empty path goes back to the default, looked up again on next use.
  static void setAssetFolder(const std::filesystem::path& folder);
  static std::filesystem::path assetFolder();

  // The asset folder of a program that lives in `programFolder`, or empty when there is
  // none: `../share/brambleyard` as installed under any prefix (bin/ beside share/), else
  // `../../assets` as in a build tree (build/bin/ beside the sources' assets/).
  static std::filesystem::path assetFolderBeside(const std::filesystem::path& programFolder);

  // An empty path goes back to the default, looked up again (and created) on next use.
  static void setDataFolder(const std::filesystem::path& folder);
  static std::filesystem::path dataFolder();

  // The default data folder for the current environment, neither remembered nor created.
  static std::filesystem::path defaultDataFolder();

  // The whole file, bytes as they are; nothing when it is missing or unreadable.
  static std::optional<std::string> readText(const std::filesystem::path& path);

  // The whole regular file if it holds at most `maxBytes`. Otherwise nothing, and
  // `error` (when given) gets one line naming the file as `what` and its path:
  // "cannot read the course P: No such file or directory", "the course P is a
  // folder, not a file", "... is not a regular file" (a device, a FIFO), "... is
  // larger than 4 MiB".
  static std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t maxBytes,
                                             std::string_view what, std::string* error = nullptr);
  // The same for an open descriptor (a pipe, standard input) read to its end;
  // `name` names it in the error ("cannot read NAME: ...", "NAME is larger than ...").
  static std::optional<std::string> readStream(int fd, std::size_t maxBytes, const std::string& name,
                                               std::string* error = nullptr);
  // "4 MiB", "16 KiB", "512 bytes": a cap as messages say it.
  static std::string sizeText(std::size_t bytes);

  // Replaces the file so that a reader, or the file after a crash, holds either the old
  // or the new text, never a mix: a temporary file beside it is written, flushed to disk
  // and renamed over it. The parent folder must exist. False (and a log line) on failure.
  static bool writeTextAtomic(const std::filesystem::path& path, std::string_view text);

  static bool exists(const std::filesystem::path& path);
};

}  // namespace engine
