// The installed game. The build is installed once into a scratch prefix, which
// is then moved, so nothing in the installed copy may depend on where it was
// installed; the tests read the files a desktop reads and play level 1 with the
// installed program, started by name from PATH in a folder outside the build tree.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dist/tests/dist_test_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kIconSizes[] = {BY_ICON_SIZES};
const std::string kAppId = BY_APP_ID;
const std::string kPrograms[] = {"brambleyard", "brambleyard-cipher", "brambleyard-publisher"};

using namespace dist::test;

// Every regular file below `root`, as paths relative to it.
std::set<std::string> filesBelow(const fs::path& root) {
  std::set<std::string> files;
  // The iterator throws when `root` does not exist, so a missing folder fails the calling test
  // instead of passing as an empty set. Folders themselves are left out, so an empty one goes
  // unnoticed.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

// The tests share one installed copy through static members, since gtest makes a new fixture
// object for each test. They should leave prefix() as they found it, because the exact file sets
// compared here would otherwise depend on test order.
class InstalledGame : public testing::Test {
 protected:
  // A failure is kept in installError_ and not asserted here, so that SetUp() can report the
  // reason in each test that needs the installation.
  static void SetUpTestSuite() {
    scratch_ = makeScratchFolder("install");
    if (scratch_.empty()) {
      installError_ = "mkdtemp failed";
      return;
    }
    const fs::path first = scratch_ / "first-prefix";
    const Result install =
        run(quoted(BY_CMAKE) + " --install " + quoted(BY_BUILD_DIR) + " --prefix " + quoted(first), scratch_);
    if (install.exitCode != 0) {
      installError_ = "cmake --install failed:\n" + install.out + install.err;
      return;
    }
    // Both folders lie in scratch_, so this is a plain rename within one filesystem. From here on
    // first-prefix no longer exists, and a path to it recorded during the install leads nowhere.
    fs::rename(first, prefix());
  }
  static void TearDownTestSuite() { fs::remove_all(scratch_); }

  // A fatal failure in SetUp() makes gtest skip the test body, so no test runs against a missing
  // or partial installation.
  void SetUp() override { ASSERT_TRUE(installError_.empty()) << installError_; }

  static fs::path prefix() { return scratch_ / "prefix"; }

  static fs::path scratch_;
  static std::string installError_;
};

fs::path InstalledGame::scratch_;
std::string InstalledGame::installError_;

TEST_F(InstalledGame, LaysOutProgramsAssetsAndDesktopFiles) {
  // The programs alone in bin/, nothing from the build besides them.
  std::set<std::string> programs(std::begin(kPrograms), std::end(kPrograms));
  // The sets must be equal, so a stray file in bin/ fails just as a missing program does.
  EXPECT_EQ(filesBelow(prefix() / "bin"), programs);
  for (const std::string& program : kPrograms) {
    struct stat st {};
    ASSERT_EQ(::stat((prefix() / "bin" / program).c_str(), &st), 0) << program;
    EXPECT_TRUE(st.st_mode & S_IXOTH) << program << " is not executable by everyone";
  }

  // The assets as in the sources, less what is compiled into the game.
  std::set<std::string> assets;
  for (const std::string& file : filesBelow(fs::path(BY_SOURCE_DIR) / "assets")) {
    // The paths are relative to assets/, so the prefix matches only the top-level builtin folder.
    // Comparing whole sets below also catches an asset added to the sources but not installed.
    if (!file.starts_with("builtin/")) assets.insert(file);
  }
  EXPECT_EQ(filesBelow(prefix() / "share/brambleyard"), assets);

  const std::vector<std::string> files = {"share/applications/" + kAppId + ".desktop",
                                          "share/metainfo/" + kAppId + ".metainfo.xml",
                                          "share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
                                          "share/man/man6/brambleyard.6.gz",
                                          "share/man/man1/brambleyard-cipher.1.gz",
                                          "share/man/man1/brambleyard-publisher.1.gz",
                                          "share/doc/brambleyard/copyright",
                                          "share/doc/brambleyard/changelog.gz"};
  // Only presence is checked here; other files under share/ are allowed.
  for (const std::string& file : files) EXPECT_TRUE(fs::is_regular_file(prefix() / file)) << file;
}

TEST_F(InstalledGame, IconIsDrawnAtEverySizeAndScalable) {
  // The loop further down tests just the sizes the build lists, so dropping 128 from that list
  // would go unnoticed without this check.
  for (const int wanted : {64, 128, 256}) {
    EXPECT_NE(std::find(std::begin(kIconSizes), std::end(kIconSizes), wanted), std::end(kIconSizes))
        << wanted;
  }
  for (const int size : kIconSizes) {
    SCOPED_TRACE(size);
    const std::string side = std::to_string(size);
    const fs::path path = prefix() / "share/icons/hicolor" / (side + "x" + side) / "apps" / (kAppId + ".png");
    png_image image{};
    // libpng's simplified reader wants the version set before the header is read. The format is
    // chosen between the two read calls, because PNG_IMAGE_SIZE works out the buffer from it and
    // from the width and height just read.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    // These two must stop the test on a mismatch: alpha() indexes with `size`, and a smaller image
    // would be read past its end.
    ASSERT_EQ(image.width, static_cast<png_uint_32>(size));
    ASSERT_EQ(image.height, static_cast<png_uint_32>(size));
    // Rows are packed, four bytes a pixel with alpha last. For size 64 the middle pixel (32, 32)
    // is at (32 * 64 + 32) * 4 + 3 = 8323.
    auto alpha = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * size + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0) << "the rounded corner is see-through";
    EXPECT_EQ(alpha(size / 2, size / 2), 255) << "the middle is solid";
  }

  pugi::xml_document svg;
  ASSERT_TRUE(svg.load_file((prefix() / "share/icons/hicolor/scalable/apps" / (kAppId + ".svg")).c_str()));
  const pugi::xml_node root = svg.child("svg");
  EXPECT_STREQ(root.attribute("viewBox").value(), "0 0 256 256");
  EXPECT_FALSE(root.child("rect").empty());
}

TEST_F(InstalledGame, DesktopEntryAndMetadataValidateAndAgree) {
  const fs::path desktop = prefix() / "share/applications" / (kAppId + ".desktop");
  const fs::path metainfo = prefix() / "share/metainfo" / (kAppId + ".metainfo.xml");

  const Result desktopCheck = run(quoted(BY_DESKTOP_FILE_VALIDATE) + " " + quoted(desktop), scratch_);
  EXPECT_EQ(desktopCheck.exitCode, 0);
  // The validator can print warnings and still exit with 0, so its output has to be empty as well.
  EXPECT_EQ(desktopCheck.out + desktopCheck.err, "") << "desktop-file-validate has remarks";
  // With --no-net the links in the metadata are not fetched, so the result does not depend on a
  // connection.
  const Result metainfoCheck =
      run(quoted(BY_APPSTREAMCLI) + " validate --no-net " + quoted(metainfo), scratch_);
  EXPECT_EQ(metainfoCheck.exitCode, 0) << metainfoCheck.out << metainfoCheck.err;

  // The menu starts an installed program and shows the installed icon.
  std::string exec, icon;
  std::istringstream lines(readFile(desktop));
  for (std::string line; std::getline(lines, line);) {
    // For "Exec=game %f" the space is at 9, which gives 9 - 5 = 4 characters, "game". Without a
    // space find() returns npos, and substr() cuts the huge count to the rest of the line.
    if (line.starts_with("Exec=")) exec = line.substr(5, line.find(' ', 5) - 5);  // the program, no arguments
    if (line.starts_with("Icon=")) icon = line.substr(5);
  }
  // Without an Exec line `exec` stays empty and the path names the bin folder, which is no regular
  // file, so the check still fails.
  EXPECT_TRUE(fs::is_regular_file(prefix() / "bin" / exec)) << "Exec=" << exec;
  EXPECT_EQ(icon, kAppId);

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(metainfo.c_str()));
  const pugi::xml_node component = doc.child("component");
  EXPECT_EQ(component.child_value("id"), kAppId);
  EXPECT_EQ(component.child_value("launchable"), desktop.filename().string());
  // child() returns the first match, so the release for this version has to be listed first in the
  // metadata.
  EXPECT_STREQ(component.child("releases").child("release").attribute("version").value(), BY_VERSION);
}

TEST_F(InstalledGame, ManualPagesFormatCleanlyAndCarryTheVersion) {
  const std::string pages[] = {"man6/brambleyard.6.gz", "man1/brambleyard-cipher.1.gz",
                               "man1/brambleyard-publisher.1.gz"};
  for (const std::string& page : pages) {
    const fs::path path = prefix() / "share/man" / page;
    const Result text = run("gzip -dc " + quoted(path), scratch_);
    // Unpacking is checked by itself because the pipeline below returns only groff's exit status.
    ASSERT_EQ(text.exitCode, 0) << page;
    EXPECT_NE(text.out.find("\"brambleyard " BY_VERSION "\""), std::string::npos) << page;
    // -ww turns on all of groff's warnings and -z drops the formatted page. The redirection that
    // run() appends applies to the last command of the pipeline, so format.err holds groff's
    // messages alone.
    const Result format =
        run("gzip -dc " + quoted(path) + " | " + quoted(BY_GROFF) + " -man -Tutf8 -ww -z", scratch_);
    EXPECT_EQ(format.exitCode, 0) << page;
    EXPECT_EQ(format.err, "") << page;
  }
}

TEST_F(InstalledGame, ProgramsAnswerVersionAndHelp) {
  for (const std::string& program : kPrograms) {
    SCOPED_TRACE(program);
    const fs::path binary = prefix() / "bin" / program;
    const Result version = run(quoted(binary) + " --version", scratch_);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, program + " " BY_VERSION "\n");

    const Result help = run(quoted(binary) + " --help", scratch_);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    // The shell never sees this text: the help must show the variable's name unexpanded.
    const std::vector<std::string> parts = {"usage: " + program, "Example", "Exit status",
                                            "--version",         "--help",  "$XDG_DATA_HOME/brambleyard"};
    for (const std::string& part : parts) {
      EXPECT_NE(help.out.find(part), std::string::npos) << "no \"" << part << "\" in\n" << help.out;
    }
  }
}

// The example of a headless run that --help gives, run as it stands: no
// --assets and no --data, so the game must find its assets from its own
// location and keep its saved data in the XDG data folder.
TEST_F(InstalledGame, PlaysLevel1FromPathAsTheHelpShows) {
  const fs::path folder = scratch_ / "player", xdg = scratch_ / "xdg", path = scratch_ / "path";
  fs::create_directories(folder);
  fs::create_directories(path);
  // The link's folder holds nothing but the link, so assets cannot be found beside it; the game
  // has to work out where the real program lies.
  fs::create_symlink(prefix() / "bin/brambleyard", path / "brambleyard");

  const std::string help = run(quoted(prefix() / "bin/brambleyard") + " --help", scratch_).out;
  const std::string commandStart = "  brambleyard --headless";
  const size_t commandAt = help.find(commandStart);
  const size_t scenarioAt = help.find("with level1.json holding\n");
  ASSERT_NE(commandAt, std::string::npos) << help;
  ASSERT_NE(scenarioAt, std::string::npos) << help;
  // The 2 skips the indentation. With the match at 100 and the line's end at 160, this takes 58
  // characters from 102.
  const std::string command = help.substr(commandAt + 2, help.find('\n', commandAt) - commandAt - 2);
  const size_t jsonAt = scenarioAt + std::string("with level1.json holding\n").size();
  // The scenario ends at the first blank line, so the JSON in the help must not contain one.
  // Malformed JSON throws and fails the test.
  const json scenario = json::parse(help.substr(jsonAt, help.find("\n\n", jsonAt) - jsonAt));
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // game reads it.
  std::ofstream(folder / "level1.json") << scenario.dump();

  // The example keeps its data in /tmp/by-data; here it goes to the XDG folder instead.
  std::string playerCommand = command;
  const std::string dataOption = " --data /tmp/by-data";
  // If the option were missing, erase() would be given npos and throw; this reports the command
  // instead.
  ASSERT_NE(playerCommand.find(dataOption), std::string::npos) << command;
  playerCommand.erase(playerCommand.find(dataOption), dataOption.size());

  const std::set<std::string> installedBefore = filesBelow(prefix());
  // BRAMBLEYARD_ASSETS is unset so that the caller's environment cannot supply the assets. The
  // scratch folder comes first in PATH, ahead of any other installed copy, and run() starts in
  // `folder`, where the example's relative file names resolve.
  const Result game = run("env -u BRAMBLEYARD_ASSETS XDG_DATA_HOME=" + quoted(xdg) + " PATH=" + quoted(path) +
                              ":\"$PATH\" " + playerCommand,
                          folder);
  ASSERT_EQ(game.exitCode, 0) << game.err;

  bool success = false, failed = false;
  json end;
  std::istringstream trace(readFile(folder / "trace.jsonl"));
  for (std::string line; std::getline(trace, line);) {
    const json entry = json::parse(line);
    if (entry["kind"] == "log") {
      // The log texts are matched exactly, in the game's own spelling.
      success = success || entry["text"] == "Successs";
      failed = failed || entry["text"] == "Failll";
    }
    // A later dump replaces an earlier one, so `end` is the last state; with no dump it stays null
    // and the is_object() check stops the test.
    if (entry["kind"] == "dump") end = entry;
  }
  EXPECT_TRUE(success) << "level 1 was not completed";
  EXPECT_FALSE(failed);
  ASSERT_TRUE(end.is_object());
  EXPECT_EQ(end["prefs"]["level_number"], 2);

  // Saved data went to the XDG folder, nothing into the installed copy or the player's folder.
  EXPECT_TRUE(fs::is_regular_file(xdg / "brambleyard/brambleyard.log"));
  EXPECT_EQ(filesBelow(prefix()), installedBefore);
  // run() has already deleted its .out and .err files from this folder, so the set can be exact.
  EXPECT_EQ(filesBelow(folder), (std::set<std::string>{"level1.json", "trace.jsonl"}));
}

}  // namespace
