// The Debian package. CPack packs this build tree once into a scratch folder;
// the tests read the package's control fields and file list with dpkg-deb and
// run lintian on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dist/tests/dist_test_support.h"

namespace {

namespace fs = std::filesystem;

using namespace dist::test;

// Command output ends in a newline, which would otherwise end up inside the package's file name
// and make field comparisons fail.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Packing happens once, and the tests only read the resulting file. As in the install tests, an
// error is stored during suite setup and asserted in SetUp(), which keeps the test bodies from
// running without a package.
class DebianPackage : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = makeScratchFolder("package");
    if (scratch_.empty()) {
      packError_ = "mkdtemp failed";
      return;
    }
    // -B sends the package into scratch_, so the build tree does not collect it and
    // TearDownTestSuite() removes it.
    const Result pack =
        run(quoted(BY_CPACK) + " -G DEB --config " + quoted(fs::path(BY_BUILD_DIR) / "CPackConfig.cmake") +
                " -B " + quoted(scratch_),
            scratch_);
    if (pack.exitCode != 0) {
      packError_ = "cpack failed:\n" + pack.out + pack.err;
      return;
    }
    // Debian names a package name_version_architecture.deb, so on amd64 the file looked for ends
    // in _amd64.deb. The architecture is asked of dpkg to let the test run on other machines.
    const std::string arch = trimmed(run("dpkg --print-architecture", scratch_).out);
    deb_ = scratch_ / ("brambleyard_" BY_VERSION "_" + arch + ".deb");
    // cpack may succeed yet write a different file name; its output is kept to show which.
    if (!fs::is_regular_file(deb_)) packError_ = "no " + deb_.string() + " after cpack:\n" + pack.out;
  }
  static void TearDownTestSuite() { fs::remove_all(scratch_); }

  void SetUp() override { ASSERT_TRUE(packError_.empty()) << packError_; }

  // The exit status is not looked at: a failed query usually leaves the output empty, which then
  // fails the caller's comparison.
  static std::string field(const std::string& name) {
    return trimmed(run(quoted(BY_DPKG_DEB) + " -f " + quoted(deb_) + " " + name, scratch_).out);
  }

  static fs::path scratch_;
  static fs::path deb_;
  static std::string packError_;
};

fs::path DebianPackage::scratch_;
fs::path DebianPackage::deb_;
std::string DebianPackage::packError_;

TEST_F(DebianPackage, CarriesTheVersionAndTheLibrariesItLinks) {
  EXPECT_EQ(field("Package"), "brambleyard");
  EXPECT_EQ(field("Version"), BY_VERSION);
  EXPECT_EQ(field("Section"), "games");
  // Versioned library dependencies are what dpkg-shlibdeps finds; the font and
  // the OpenGL library are loaded without linking and named by hand.
  const std::string depends = field("Depends");
  // The "(>=" demands a minimum version, not just the package's name. The entries without it are
  // matched by name alone, and "libbullet" also accepts longer names that begin with it.
  for (const std::string package : {"libsdl2-2.0-0 (>=", "libbullet", "libsqlite3-0 (>=", "libcurl4 (>=",
                                    "libc6 (>=", "fonts-dejavu-core", "libgl1"}) {
    EXPECT_NE(depends.find(package), std::string::npos) << package << " missing from Depends: " << depends;
  }
}

TEST_F(DebianPackage, HoldsTheGameInUsrGamesAndTheRestUnderUsr) {
  const Result listing = run(quoted(BY_DPKG_DEB) + " -c " + quoted(deb_), scratch_);
  ASSERT_EQ(listing.exitCode, 0) << listing.err;
  std::set<std::string> paths;
  std::istringstream lines(listing.out);
  for (std::string line; std::getline(lines, line);) {
    // Each line is laid out like a tar listing with the path last, so the text after the final
    // space is the path. This relies on packaged paths having no spaces.
    const std::string path = line.substr(line.rfind(' ') + 1);
    EXPECT_TRUE(path.starts_with("./usr/")) << path << " is outside /usr";
    paths.insert(path);
  }
  const std::string appId = BY_APP_ID;
  const std::vector<std::string> expected = {"./usr/games/brambleyard",
                                             "./usr/bin/brambleyard-cipher",
                                             "./usr/bin/brambleyard-publisher",
                                             "./usr/share/brambleyard/settings.json",
                                             "./usr/share/applications/" + appId + ".desktop",
                                             "./usr/share/metainfo/" + appId + ".metainfo.xml",
                                             "./usr/share/icons/hicolor/256x256/apps/" + appId + ".png",
                                             "./usr/share/man/man6/brambleyard.6.gz",
                                             "./usr/share/doc/brambleyard/copyright"};
  for (const std::string& path : expected) {
    EXPECT_EQ(paths.count(path), 1u) << path;
  }
  // A plain install puts the game in bin/, so this catches a package that kept that layout or
  // holds the game twice.
  EXPECT_EQ(paths.count("./usr/bin/brambleyard"), 0u) << "the game belongs in /usr/games";
}

TEST_F(DebianPackage, LintianFindsNoErrors) {
  const Result lintian = run(quoted(BY_LINTIAN) + " " + quoted(deb_), scratch_);
  std::istringstream lines(lintian.out);
  // Lintian begins each finding with a severity letter, so warnings marked "W:" pass here, while
  // every error line is reported separately.
  for (std::string line; std::getline(lines, line);) EXPECT_FALSE(line.starts_with("E:")) << line;
  EXPECT_EQ(lintian.exitCode, 0) << lintian.out << lintian.err;
}

}  // namespace
