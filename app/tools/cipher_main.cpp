// brambleyard-cipher: enciphers a start-up document for installation, or reads
// one back, with the game's own cipher (adsdk/string_cipher.h).
//
//   brambleyard-cipher encrypt|decrypt [--passphrase-file FILE] [--assets DIR]
//
// Standard input to standard output. The passphrase is the first line of FILE
// without its line end; without --passphrase-file it is the setting
// "cipher_passphrase" of <asset folder>/settings.json (then BRAMBLEYARD_* from the
// environment, as the game applies them). The passphrase is never printed.
//
// encrypt writes the Base64 text with no line end, because the game deciphers the
// installed file exactly as it is, and white space is not Base64:
//   brambleyard-cipher encrypt < startup.xml > assets/<bundle identifier>.xml
//
// decrypt ignores white space around its input. When deciphering fails it says
// so in one line and exits 1; an enciphered empty text looks the same, since
// the cipher gives the empty text for every failure.
//
// The game reads start-up documents of at most 4 MiB; encrypt warns in one line
// when its output is larger, and still writes it. Standard input is read up to
// 4 MiB and the passphrase file up to 4 KiB; more is refused in one line.
//
// Exit status: 0 done, 1 failure (no passphrase, unreadable input, deciphering,
// output not written), 2 usage error; every failure says what failed in one line
// on standard error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "adsdk/game_start_script.h"
#include "adsdk/string_cipher.h"
#include "app/tools/help_and_version.h"
#include "engine/base/files.h"
#include "engine/base/publisher_settings.h"

namespace {

constexpr const char* kUsage =
    "usage: brambleyard-cipher encrypt|decrypt [--passphrase-file FILE] [--assets DIR]";

constexpr const char* kHelp =
    "the cipher of the game's start-up document\n"
    "\n"
    "usage: brambleyard-cipher encrypt|decrypt [--passphrase-file FILE] [--assets DIR]\n"
    "\n"
    "Reads standard input and writes standard output.\n"
    "\n"
    "Commands and options:\n"
    "  encrypt                 encipher the input; the Base64 text is written with no line end\n"
    "  decrypt                 decipher the input; white space around it is ignored\n"
    "  --passphrase-file FILE  the passphrase is the first line of FILE\n"
    "  --assets DIR            without a passphrase file, read cipher_passphrase from DIR/settings.json\n"
    "                          instead of the installed game's (BRAMBLEYARD_CIPHER_PASSPHRASE overrides)\n"
    "  -h, --help              print this help and exit\n"
    "  --version               print the name and version and exit\n"
    "\n"
    "Example, a start-up document for the game's asset folder:\n"
    "  brambleyard-cipher encrypt < startup.xml > assets/com.brambleyard.heavyparking.xml\n"
    "\n"
    "The tool keeps no data of its own; the game's saved data is in $XDG_DATA_HOME/brambleyard.\n"
    "\n"
    "Exit status: 0 done, 1 failure (no passphrase, unreadable input, deciphering), 2 usage error.\n";

struct Options {
  bool encrypt = false;
  std::optional<std::string> passphraseFile;
  std::optional<std::string> assetFolder;
};

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  std::optional<std::string> command;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--passphrase-file" || a == "--assets") {
      if (i + 1 >= argc) return std::nullopt;
      (a == "--assets" ? o.assetFolder : o.passphraseFile) = argv[++i];
    } else if ((a == "encrypt" || a == "decrypt") && !command) {
      command = a;
    } else {
      return std::nullopt;
    }
  }
  if (!command) return std::nullopt;
  o.encrypt = *command == "encrypt";
  return o;
}

// The most bytes read: of the passphrase file, and of standard input (the game
// reads start-up documents of at most 4 MiB, and a plain text is smaller).
constexpr std::size_t kMaxPassphraseFileBytes = 4u << 10;
constexpr std::size_t kMaxInputBytes = 4u << 20;

std::string_view firstLine(std::string_view text) {
  const std::size_t end = text.find('\n');
  if (end != std::string_view::npos) text = text.substr(0, end);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const std::size_t begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

// The passphrase, or nothing after a line on standard error that names the source.
std::optional<std::string> passphrase(const Options& o) {
  if (o.passphraseFile) {
    std::string error;
    const std::optional<std::string> text =
        engine::Files::readFile(*o.passphraseFile, kMaxPassphraseFileBytes, "the passphrase file", &error);
    if (!text) {
      std::fprintf(stderr, "brambleyard-cipher: %s\n", error.c_str());
      return std::nullopt;
    }
    const std::string_view line = firstLine(*text);
    if (line.empty()) {
      std::fprintf(stderr, "brambleyard-cipher: the first line of %s is empty\n", o.passphraseFile->c_str());
      return std::nullopt;
    }
    return std::string(line);
  }
  if (o.assetFolder) engine::Files::setAssetFolder(*o.assetFolder);
  const std::filesystem::path settings = engine::Files::assetFolder() / "settings.json";
  engine::PublisherSettings::load(
      settings);  // a missing or broken file is reported by the settings' own log line
  engine::PublisherSettings::applyEnvironment();
  std::optional<std::string> value = engine::PublisherSettings::get("cipher_passphrase");
  if (!value || value->empty()) {
    std::fprintf(stderr, "brambleyard-cipher: no cipher_passphrase setting in %s\n",
                 settings.string().c_str());
    return std::nullopt;
  }
  return value;
}

// Writes the result; on failure a line naming the cause.
int writeAll(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "brambleyard-cipher: cannot write standard output: %s\n",
               errno ? std::strerror(errno) : "write error");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status =
          app::tools::answerHelpOrVersion(argc, argv, "brambleyard-cipher", kHelp))
    return *status;
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  const std::optional<std::string> pass = passphrase(*options);
  if (!pass) return 1;
  std::string error;
  const std::optional<std::string> input =
      engine::Files::readStream(0, kMaxInputBytes, "standard input", &error);
  if (!input) {
    std::fprintf(stderr, "brambleyard-cipher: %s\n", error.c_str());
    return 1;
  }

  if (options->encrypt) {
    const std::string enciphered = adsdk::StringCipher::Encrypt(*input, *pass);
    if (enciphered.empty()) {
      std::fprintf(stderr,
                   "brambleyard-cipher: the input is not UTF-8 text, or no random bytes were to be had\n");
      return 1;
    }
    if (enciphered.size() > adsdk::kMaxStartupDocumentBytes)
      std::fprintf(stderr,
                   "brambleyard-cipher: warning: the enciphered document is %zu bytes; the game does not "
                   "read start-up documents over %zu bytes\n",
                   enciphered.size(), adsdk::kMaxStartupDocumentBytes);
    return writeAll(enciphered);
  }
  const std::string_view cipherText = trimmed(*input);
  if (cipherText.empty()) {
    std::fprintf(stderr, "brambleyard-cipher: nothing to decipher: standard input is empty\n");
    return 1;
  }
  const std::string plain = adsdk::StringCipher::Decrypt(cipherText, *pass);
  if (plain.empty()) {
    std::fprintf(stderr,
                 "brambleyard-cipher: cannot decipher the input: wrong passphrase, damaged or not an "
                 "enciphered document\n");
    return 1;
  }
  // The cipher carries no integrity check: a damaged document may decipher to other text.
  const pugi::xml_parse_result xml = pugi::xml_document().load_buffer(plain.data(), plain.size());
  if (!xml)
    std::fprintf(stderr,
                 "brambleyard-cipher: warning: the deciphered text is not well-formed XML (%s at byte %td); "
                 "the cipher has no integrity check, so the document may be damaged\n",
                 xml.description(), xml.offset);
  return writeAll(plain);
}
