// Fuzz entry: the start-up document's path through the cipher and the parser.
//
// The input is taken as the enciphered text read from the asset folder:
// StringCipher::Decrypt, then, when that gives text, the parse that refuses a
// document type declaration and the read of "xmlURL". Random bytes seldom get
// past the cipher's padding check, so the input is also parsed as if it were
// the deciphered text, which gives the parser the fuzzer's full attention.
//
// Decrypt must return without throwing; the parse may throw only
// DocumentError (XmlSyntaxError, MissingAttributeError). Anything else
// escaping, a crash, a sanitizer report, a hang or a leak is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "adsdk/config_document.h"
#include "adsdk/string_cipher.h"

namespace {

// A value for fuzzing only; seeds/startup_document/valid*.txt are enciphered with it.
constexpr std::string_view kFuzzPassphrase = "fuzz-passphrase!";

void readStartupDocument(std::string_view text) {
  try {
    const adsdk::ConfigDocument document = adsdk::ConfigDocument::parse(text, adsdk::DoctypePolicy::Reject);
    std::string xmlURL;
    adsdk::readStartupXmlUrl(document, xmlURL);
  } catch (const adsdk::DocumentError&) {
    // A document the game refuses with one log line.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string plain = adsdk::StringCipher::Decrypt(text, kFuzzPassphrase);
  if (!plain.empty()) readStartupDocument(plain);
  readStartupDocument(text);
  return 0;
}
