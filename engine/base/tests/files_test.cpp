/*
 * Exercises Files on a real POSIX file system: where the data and asset folders are looked up, how
 * atomic writes behave, and what the bounded reads refuse. The folder settings are static state in
 * Files that outlives a single test, so tests that set them clear them again with an empty path.
 * Lookup tests combine scratch folders with scoped environment variables. The write and read tests
 * compare whole contents, whole error lines, or the number of directory entries left behind.
 */
#include "engine/base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/tests/test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempFolder;

// In `xdg` and `home`, nullopt means the variable is unset and "" means it is set but empty. The
// two are separate cases with the same expected result.
struct DataFolderCase {
  const char* name;
  std::optional<std::string> xdg;  // "{tmp}" stands for the scratch folder
  std::optional<std::string> home;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Failures then print the case name.
void PrintTo(const DataFolderCase& c, std::ostream* os) { *os << c.name; }

// Passes nullopt through, so an unset variable stays different from an empty one. Only the first
// "{tmp}" is replaced, 5 being its length; "rel/xdg" has none and comes back unchanged.
std::optional<std::string> expand(const std::optional<std::string>& text, const fs::path& tmp) {
  if (!text) return std::nullopt;
  std::string out = *text;
  if (const size_t at = out.find("{tmp}"); at != std::string::npos) out.replace(at, 5, tmp.string());
  return out;
}

class DataFolderDefaultTest : public testing::TestWithParam<DataFolderCase> {
 protected:
  // Runs after the test body's locals are destroyed, so the next test does not inherit a folder
  // resolved under this one's scratch folder.
  void TearDown() override { Files::setDataFolder({}); }
};

TEST_P(DataFolderDefaultTest, FollowsXdgThenHomeAndIsCreated) {
  const DataFolderCase& c = GetParam();
  TempFolder tmp;
  ScopedEnv xdg("XDG_DATA_HOME", expand(c.xdg, tmp.path()));
  ScopedEnv home("HOME", expand(c.home, tmp.path()));
  // The dereference cannot hit an empty optional: `expected` is a plain string, and expand()
  // returns nullopt only for nullopt.
  const fs::path expected = *expand(c.expected, tmp.path());

  EXPECT_EQ(Files::defaultDataFolder(), expected);
  Files::setDataFolder({});  // forget whatever an earlier test resolved
  EXPECT_EQ(Files::dataFolder(), expected);
  EXPECT_TRUE(fs::is_directory(expected));
}

// XDG_DATA_HOME counts only when it is an absolute path. Unset, empty and "rel/xdg" all fall back
// to .local/share under HOME.
INSTANTIATE_TEST_SUITE_P(
    Environments, DataFolderDefaultTest,
    testing::Values(
        DataFolderCase{"Xdg", "{tmp}/xdg", "{tmp}/home", "{tmp}/xdg/brambleyard"},
        DataFolderCase{"XdgUnset", std::nullopt, "{tmp}/home", "{tmp}/home/.local/share/brambleyard"},
        DataFolderCase{"XdgEmpty", "", "{tmp}/home", "{tmp}/home/.local/share/brambleyard"},
        DataFolderCase{"XdgRelative", "rel/xdg", "{tmp}/home", "{tmp}/home/.local/share/brambleyard"}),
    [](const testing::TestParamInfo<DataFolderCase>& info) { return std::string(info.param.name); });

// None of a, a/b or a/b/c exists beforehand, so the whole chain has to be created.
TEST(FilesTest, ExplicitDataFolderIsUsedAndCreatedWithParents) {
  TempFolder tmp;
  const fs::path folder = tmp / "a/b/c";
  Files::setDataFolder(folder);
  EXPECT_EQ(Files::dataFolder(), folder);
  EXPECT_TRUE(fs::is_directory(folder));
  Files::setDataFolder({});
}

TEST(FilesTest, AssetFolderComesFromSettingThenEnvironment) {
  ScopedEnv env("BRAMBLEYARD_ASSETS", "/opt/brambleyard/assets");
  // Starts without an explicit setting, since one would win over the environment variable.
  // Clearing it again at the end must bring the variable's folder back, so an earlier answer may
  // not stick.
  Files::setAssetFolder({});
  EXPECT_EQ(Files::assetFolder(), fs::path("/opt/brambleyard/assets"));
  Files::setAssetFolder("/elsewhere");
  EXPECT_EQ(Files::assetFolder(), fs::path("/elsewhere"));
  Files::setAssetFolder({});
  EXPECT_EQ(Files::assetFolder(), fs::path("/opt/brambleyard/assets"));
}

TEST(FilesTest, AssetFolderDefaultsToTheSourceTreeFromABuildTree) {
  ScopedEnv env("BRAMBLEYARD_ASSETS", std::nullopt);
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  // From a program in src/build/bin, "../.." climbs to src, where assets/ is expected. With
  // another build layout the default cannot be checked, so the test skips.
  if (!fs::is_directory(exe.parent_path() / "../../assets"))
    GTEST_SKIP() << "build tree is not beside assets/";
  Files::setAssetFolder({});
  // Compares the folders themselves and not their spelling, as one path may hold ".." or a link.
  EXPECT_TRUE(fs::equivalent(Files::assetFolder(), test::sourceDir() / "assets"));
  EXPECT_TRUE(Files::exists(Files::assetFolder() / "settings.json"));
  Files::setAssetFolder({});
}

// Folders made under a scratch root, the program's folder, and what it should find.
struct AssetLayoutCase {
  const char* name;
  std::vector<std::string> folders;
  std::string programFolder;
  std::string expected;  // empty: nothing found
};

void PrintTo(const AssetLayoutCase& c, std::ostream* os) { *os << c.name; }

class AssetFolderBesideTest : public testing::TestWithParam<AssetLayoutCase> {};

TEST_P(AssetFolderBesideTest, FindsInstalledThenBuildTreeAssets) {
  const AssetLayoutCase& c = GetParam();
  TempFolder tmp;
  // Creates missing parents and accepts existing folders, so a layout may list its folders in any
  // order.
  for (const std::string& folder : c.folders) fs::create_directories(tmp / folder);
  const fs::path found = Files::assetFolderBeside(tmp / c.programFolder);
  // An empty expectation needs its own branch: `tmp / ""` is still a path into the scratch folder,
  // not an empty one.
  if (c.expected.empty()) {
    EXPECT_TRUE(found.empty()) << found;
  } else {
    EXPECT_EQ(found, tmp / c.expected);
  }
}

// In InstalledWinsOverStrayAssets the program is in p/bin, so both p/share/brambleyard and the
// assets/ two levels up exist, and the installed one must be chosen.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AssetFolderBesideTest,
    testing::Values(
        AssetLayoutCase{
            "InstalledPrefix", {"usr/bin", "usr/share/brambleyard"}, "usr/bin", "usr/share/brambleyard"},
        AssetLayoutCase{"BuildTree", {"src/build/bin", "src/assets"}, "src/build/bin", "src/assets"},
        // A prefix whose grandparent happens to hold an assets/ folder still uses its own.
        AssetLayoutCase{"InstalledWinsOverStrayAssets",
                        {"assets", "p/bin", "p/share/brambleyard"},
                        "p/bin",
                        "p/share/brambleyard"},
        AssetLayoutCase{"NeitherFolder", {"p/bin", "p/share/other"}, "p/bin", ""}),
    [](const testing::TestParamInfo<AssetLayoutCase>& info) { return std::string(info.param.name); });

TEST(FilesTest, WriteThenReadKeepsEveryByte) {
  TempFolder tmp;
  constexpr char kMixed[] = "text\0with nul\xff\xfe and \xc3\xa9";
  // The explicit length keeps the inner NUL; building from the pointer alone would stop after
  // "text". The -1 drops just the literal's terminator.
  std::string bytes(kMixed, sizeof kMixed - 1);
  bytes += std::string(200000, 'x');  // longer than one read buffer
  const fs::path file = tmp / "blob.bin";
  ASSERT_TRUE(Files::writeTextAtomic(file, bytes));
  EXPECT_EQ(Files::readText(file), bytes);
  EXPECT_TRUE(Files::exists(file));
}

TEST(FilesTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  TempFolder tmp;
  const fs::path file = tmp / "state.json";
  // The first text is longer than the second, so a write that failed to truncate would leave a
  // visible tail.
  ASSERT_TRUE(Files::writeTextAtomic(file, "old contents that are longer"));
  ASSERT_TRUE(Files::writeTextAtomic(file, "new"));
  EXPECT_EQ(Files::readText(file), "new");
  // An empty file is a valid result and reads back as "", not as nullopt.
  ASSERT_TRUE(Files::writeTextAtomic(file, ""));
  EXPECT_EQ(Files::readText(file), "");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path())) ++entries;
  // Only state.json may remain; a leftover temporary file would make this 2.
  EXPECT_EQ(entries, 1);
}

TEST(FilesTest, FailedWritesReportAndLeaveNothingBehind) {
  TempFolder tmp;
  fs::create_directory(tmp / "folder");
  const fs::path cases[] = {tmp / "missing/parent/file.txt",  // no such folder
                            tmp / "folder"};                  // a folder cannot be replaced by a file
  for (const fs::path& target : cases) {
    test::LogCapture log;
    EXPECT_FALSE(Files::writeTextAtomic(target, "text")) << target;
    // Must be an ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(log.lines.size(), 1u) << target;
    EXPECT_NE(log.lines[0].find(target.string()), std::string::npos);
  }
  EXPECT_TRUE(fs::is_directory(tmp / "folder"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path())) ++entries;
  EXPECT_EQ(entries, 1);  // only "folder": no temporary file survived
}

TEST(FilesTest, ReadingMissingOrFolderGivesNothing) {
  TempFolder tmp;
  EXPECT_EQ(Files::readText(tmp / "absent.txt"), std::nullopt);
  // On Linux a folder can be opened for reading and only the read itself fails, so this differs
  // from the absent file.
  EXPECT_EQ(Files::readText(tmp.path()), std::nullopt);
  EXPECT_FALSE(Files::exists(tmp / "absent.txt"));
}

// Untrusted input is read whole only from a regular file within the cap; the
// rest is refused at once with a line naming it (no wait on a FIFO without a
// writer, no endless read of a device).
TEST(BoundedRead, TakesARegularFileUpToTheCapAndRefusesTheRest) {
  TempFolder tmp;
  const fs::path four = tmp / "four.txt", five = tmp / "five.txt", fifo = tmp / "fifo";
  ASSERT_TRUE(Files::writeTextAtomic(four, "1234"));
  ASSERT_TRUE(Files::writeTextAtomic(five, "12345"));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The cap is inclusive: 4 bytes pass a cap of 4, and the 5 bytes of five.txt do not.
  EXPECT_EQ(Files::readFile(four, 4, "the file"), "1234");
  // Errors are compared whole, so the wording is fixed here; "the file" in them is the label
  // handed to readFile.
  struct Refused {
    fs::path path;
    std::string error;
  };
  const Refused cases[] = {
      {five, std::string("the file ") + five.string() + " is larger than 4 bytes"},
      {fifo, std::string("the file ") + fifo.string() + " is not a regular file"},
      {"/dev/zero", "the file /dev/zero is not a regular file"},
      {tmp.path(), std::string("the file ") + tmp.path().string() + " is a folder, not a file"},
      {tmp / "absent",
       std::string("cannot read the file ") + (tmp / "absent").string() + ": No such file or directory"},
  };
  for (const Refused& c : cases) {
    std::string error;
    EXPECT_EQ(Files::readFile(c.path, 4, "the file", &error), std::nullopt) << c.path;
    EXPECT_EQ(error, c.error);
  }
}

TEST(BoundedRead, StopsAStreamAtTheCap) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // Six bytes fit in the pipe's buffer, so this returns with nobody reading yet. The write end is
  // closed before the read, so a reader would meet end of file rather than wait.
  ASSERT_EQ(::write(ends[1], "123456", 6), 6);
  ::close(ends[1]);
  std::string error;
  // A pipe has no size to look up beforehand, so the cap has to be applied to the bytes as they
  // arrive.
  EXPECT_EQ(Files::readStream(ends[0], 5, "standard input", &error), std::nullopt);
  EXPECT_EQ(error, "standard input is larger than 5 bytes");
  ::close(ends[0]);
  // 4u << 20 is 4 * 1024 * 1024 bytes.
  EXPECT_EQ(Files::sizeText(4u << 20), "4 MiB");
}

}  // namespace
}  // namespace engine
