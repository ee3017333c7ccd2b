// Fuzz entry: applying an ad configuration document, as a fetched body is
// applied: ConfigDocument::parse with the document type declaration skipped,
// then PelmoraAds::getIDs over its entries (AdIDs, the package texts, the
// identifier unscrambling, the network start).
//
// The documented failures are DocumentError (XmlSyntaxError,
// MissingAttributeError); anything else escaping, a crash, a sanitizer
// report, a hang or a leak is a finding. No preference store is open, so the
// network start's write is dropped with a log line; the log stays off stderr.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "adsdk/config_document.h"
#include "adsdk/pelmora_ads.h"
#include "engine/base/log.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  engine::Log::setStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    adsdk::PelmoraAds::xmlObj = adsdk::ConfigDocument::parse(text, adsdk::DoctypePolicy::Accept);
    adsdk::PelmoraAds::getIDs();
  } catch (const adsdk::DocumentError&) {
    // Refused or partly applied, as documented.
  }
  return 0;
}
