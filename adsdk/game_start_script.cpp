#include "adsdk/game_start_script.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "adsdk/ad_ids.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/string_cipher.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/publisher_settings.h"
#include "engine/core/application.h"
#include "engine/prefs/prefs.h"
#include "engine/web/web_request.h"
#include "engine/web/web_system.h"

namespace adsdk {
namespace {

// The same setting the cross-promotion icons read: "other" is the desktop
// branch, anything else (unset included) the Android one.
constexpr std::string_view kBranchSetting = "platform_branch";

bool onAndroidBranch() { return engine::PublisherSettings::get(kBranchSetting, "android") != "other"; }

constexpr const char* kProductTitle = "brambleyard";
constexpr const char* kBundleVersion = "1";

}  // namespace

void GameStartScript::start() {
  BundleIdentifier = engine::PublisherSettings::get(kBundleIdentifierSetting, "");
  filePath = engine::Files::assetFolder().string() + "/" + BundleIdentifier + ".xml";
  PrivacyPolicy = engine::PublisherSettings::get(kPrivacyPolicySetting, "");
  MoreApps = engine::PublisherSettings::get(kDeveloperPageSetting, "");
  networkobj = NetworkHandler::create(*this);

  engine::PreferenceStore::setString("BundleIdentifier", BundleIdentifier);
  engine::PreferenceStore::setString("PrivacyPolicy", PrivacyPolicy);
  engine::PreferenceStore::setString("MoreApps", MoreApps);

  if (PelmoraAds::pelmoraAdsSdk_initialized) return;  // fetched earlier in this process

  if (onAndroidBranch()) {
    startRoutine(userDetailsXmlPath1());
  } else {
    userDetailsXmlPath();
  }
}

void GameStartScript::onDestroy() {
  // networkobj is static and outlives this object, so a late answer would otherwise call a
  // destroyed delegate. The comparison leaves the handler alone when another instance has since
  // replaced it with its own.
  if (networkobj && networkobj->networkDelegate == this) networkobj->networkDelegate = nullptr;
}

engine::Routine GameStartScript::userDetailsXmlPath1() {
  const std::shared_ptr<engine::WebRequest> request = engine::WebSystem::get().get(fileUrl(filePath));
  co_await engine::until([&request] { return request->isDone(); });
  if (!request->succeeded()) {
    // No start-up document: no configuration this run. Said once, so a file
    // over the cap is not mistaken for a missing one.
    engine::Log::write("Start-up document not read: " + std::filesystem::path(filePath).filename().string() +
                       ": " + request->error());
    co_return;
  }
  decipherAndParse(request->body(), std::filesystem::path(filePath).filename().string());
}

void GameStartScript::userDetailsXmlPath() {
  // Without a bundle identifier every name would "contain" it; there is no
  // start-up document to look for then.
  if (BundleIdentifier.empty()) return;
  std::vector<std::filesystem::path> candidates;
  std::error_code ec;
  // The error-code overloads keep a missing or unreadable folder from throwing: the loop just ends
  // with the files found so far.
  for (std::filesystem::directory_iterator it(engine::Files::assetFolder(), ec), end; !ec && it != end;
       it.increment(ec)) {
    // An entry whose type cannot be read is skipped, and the scan goes on, since the increment
    // resets ec when it succeeds.
    if (!it->is_regular_file(ec)) continue;
    // The match is a substring, so "com.a.game" picks up "com.a.game.xml" and also
    // "com.a.game2.xml".
    if (it->path().filename().string().find(BundleIdentifier) != std::string::npos)
      candidates.push_back(it->path());
  }
  // The folder lists in no particular order; take the files by name so that
  // several candidates are loaded the same way every run.
  std::sort(candidates.begin(), candidates.end());
  // Each candidate gets its own routine, so an error in one does not end the loading of the
  // others. They share dataObj, xmlObj and xmlURL, and a later document overwrites an earlier
  // one's values.
  for (std::filesystem::path& file : candidates) startRoutine(LoadFile(std::move(file)));
}

engine::Routine GameStartScript::LoadFile(std::filesystem::path xmlFile) {
  if (xmlFile.filename().string().find("meta") != std::string::npos) co_return;
  // Capped, and only a regular file: a FIFO or a device in the folder is refused at once.
  std::string error;
  const std::optional<std::string> text =
      engine::Files::readFile(xmlFile, kMaxStartupDocumentBytes, "start-up document", &error);
  if (!text) {
    engine::Log::write("Start-up document not read: " + xmlFile.filename().string() + ": " + error);
    co_return;
  }
  decipherAndParse(*text, xmlFile.filename().string());
}

void GameStartScript::decipherAndParse(std::string_view cipherText, const std::string& fileName) {
  std::string plain = StringCipher::Decrypt(cipherText, AdIDs::Cipher_Passwords);
  if (plain.empty()) {
    // Wrong passphrase, not Base64, cut short or empty: said as such, not as an XML error.
    engine::Log::warning("Start-up document not read: " + fileName +
                         ": the start-up document could not be deciphered");
    return;
  }
  temp_parsingxml(std::move(plain));
}

void GameStartScript::temp_parsingxml(std::string obj) {
  dataObj = std::move(obj);
  ParseJson();
}

void GameStartScript::ParseJson() {
  // xmlObj is assigned only after the parse returns, so a refused document leaves the previous one
  // in place. With dataObj unset, an empty text is parsed.
  xmlObj = ConfigDocument::parse(dataObj.value_or(std::string()), DoctypePolicy::Reject);
  getIDs();
}

void GameStartScript::getIDs() {
  if (!xmlObj) throw DocumentError("no start-up document has been parsed");
  // This has to come before setConfig: xmlURL is a reference to the address the handler copies
  // when it sends the request. If the read throws, neither the sleep setting nor the SDK is
  // touched.
  readStartupXmlUrl(*xmlObj, xmlURL);
  engine::Screen::setSleepTimeout(engine::Screen::kNeverSleep);
  // Covers a document handed in by name before start() has made a handler; setConfig below needs
  // an object to refer to.
  if (!networkobj) networkobj = NetworkHandler::create(*this);
  PelmoraAds::setConfig(false, BundleIdentifier, kProductTitle, kBundleVersion, *networkobj,
                        PelmoraAds::ScreenOrientation_Landscape);
}

// Besides transport errors, a body containing "site-info" arrives here, because NetworkHandler
// reports it as a failure.
void GameStartScript::NetworkCallFailure(const std::string& /*errorMsg*/) { PelmoraAds::init(std::nullopt); }

void GameStartScript::NetworkCallSuccess(const std::string& data) { PelmoraAds::init(data); }

std::string GameStartScript::fileUrl(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // A relative path ("--assets assets") would read as a host name after "file://".
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // If the path cannot be made absolute, it is encoded as it was given.
  if (ec) absolute = path;
  std::string url = "file://";
  for (const char c : absolute.string()) {
    // Where char is signed, bytes from 0x80 up are negative and would index kHex out of range; the
    // cast keeps both halves within 0..15.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || byte == '/';
    if (plain) {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0x0f];
    }
  }
  return url;
}

}  // namespace adsdk
