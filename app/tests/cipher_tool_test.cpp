// brambleyard-cipher from outside: every failure says what failed in one line
// on standard error, and an output the game would not read is warned about.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "adsdk/game_start_script.h"
#include "adsdk/string_cipher.h"

namespace {

namespace fs = std::filesystem;

// SetUp writes this to the passphrase file and kOurs is enciphered with it, so the tool and the
// test share one key; kOther uses a different one on purpose.
constexpr const char* kPassphrase = "CipherToolPassphrase";

struct ToolCase {
  const char* name;
  const char* command;  // encrypt or decrypt
  std::string input;    // standard input
  const char* output;   // where standard output goes
  int exitCode;
  const char* errorStart;  // the one line on standard error, or its start; empty: none
};
// gtest finds this through the parameter's type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

class CipherTool : public ::testing::TestWithParam<ToolCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/brambleyard-cipher-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The Deciphers case needs the tool to leave this line end out of the key, because kOurs is
    // enciphered without one.
    std::ofstream(dir_ / "pass") << kPassphrase << "\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_P(CipherTool, SaysWhatFailedInOneLine) {
  const ToolCase& c = GetParam();
  std::ofstream(dir_ / "in", std::ios::binary) << c.input;
  std::string output = c.output;
  // FILE stands for a path in the case's own folder, which does not exist yet when the case table
  // is built; /dev/full goes to the shell as it stands.
  if (output == "FILE") output = (dir_ / "out").string();
  const std::string cmd = (fs::path(BY_BIN_DIR) / "brambleyard-cipher").string() + " " + c.command +
                          " --passphrase-file " + (dir_ / "pass").string() + " <" + (dir_ / "in").string() +
                          " >" + output + " 2>" + (dir_ / "err").string();
  const int status = std::system(cmd.c_str());
  // std::system gives a wait status, whose exit code means something only after a normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
  std::stringstream err;
  err << std::ifstream(dir_ / "err").rdbuf();
  const std::string text = err.str();
  if (std::string(c.errorStart).empty()) {
    EXPECT_EQ(text, "");
    return;
  }
  EXPECT_EQ(text.rfind(std::string("brambleyard-cipher: ") + c.errorStart, 0), 0u) << text;
  // The first line break must be the last character, so a second line or an unfinished one fails.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
}

const std::string kOther = adsdk::StringCipher::Encrypt("<S/>", "some other passphrase");
const std::string kOurs = adsdk::StringCipher::Encrypt("<S/>", kPassphrase);
// Already as long as the cap before it is enciphered; the tool must still exit with 0 and only
// warn.
const std::string kLarge(adsdk::kMaxStartupDocumentBytes, 'a');

// Failures exit with 1, warnings with 0. On Linux a write to /dev/full fails with "No space left
// on device", which tests a full disk without filling one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CipherTool,
    ::testing::Values(
        ToolCase{"Deciphers", "decrypt", kOurs, "FILE", 0, ""},
        ToolCase{"WrongPassphrase", "decrypt", kOther, "FILE", 1, "cannot decipher the input"},
        ToolCase{"Garbage", "decrypt", "this is no cipher text", "FILE", 1, "cannot decipher the input"},
        ToolCase{"EmptyInput", "decrypt", "", "FILE", 1, "nothing to decipher"},
        // No integrity check: a document that deciphers to something else than XML is warned about.
        ToolCase{"NotXml", "decrypt", adsdk::StringCipher::Encrypt("http://elsewhere/", kPassphrase), "FILE",
                 0, "warning: the deciphered text is not well-formed XML"},
        ToolCase{"FullDiskOnDecrypt", "decrypt", kOurs, "/dev/full", 1,
                 "cannot write standard output: No space left on device"},
        ToolCase{"FullDiskOnEncrypt", "encrypt", "<S/>", "/dev/full", 1,
                 "cannot write standard output: No space left on device"},
        ToolCase{"OverTheGamesCap", "encrypt", kLarge, "FILE", 0, "warning: the enciphered document is"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
