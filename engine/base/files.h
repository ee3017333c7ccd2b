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
#pragma once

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

  // Replaces the file so that a reader, or the file after a crash, holds either the old
  // or the new text, never a mix: a temporary file beside it is written, flushed to disk
  // and renamed over it. The parent folder must exist. False (and a log line) on failure.
  static bool writeTextAtomic(const std::filesystem::path& path, std::string_view text);

  static bool exists(const std::filesystem::path& path);
};

}  // namespace engine
