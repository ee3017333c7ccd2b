// The start scene's start-up script. On its first frame it records the
// bundle identifier and the publisher's two web addresses (the settings
// "bundle_identifier", "privacy_policy_url" and "developer_page_url") in the
// preference store, reads the configuration address from the enciphered
// start-up document in the asset folder, and configures the ad SDK, which
// starts the configuration fetch. It is the fetch's callback object: either
// outcome of the request becomes a call of PelmoraAds::init.
//
// The start-up document is <asset folder>/<bundle identifier>.xml, Base64
// text of the StringCipher with the passphrase AdIDs::Cipher_Passwords; once
// deciphered it is XML in the ad configuration layout, of which only each
// entry's "xmlURL" is read (the last entry wins). A document type declaration
// makes it unreadable.
//
// How the document is found depends on the setting "platform_branch":
//   "android" (the default): one web request for the file (a file:// address);
//   "other": every file directly in the asset folder whose name holds the
//            bundle identifier, except names holding "meta", each loaded in turn.
//
// A document that is missing gives no configuration this run, silently. One
// that cannot be deciphered or parsed, or lacks "xmlURL", ends its routine
// with one log line naming the error (never the document's text or the
// passphrase); the SDK is then not configured. Either way the start scene is
// left by its other exits (see show_loading_panel.h).
//
// Once the fetch has completed in this process (PelmoraAds::pelmoraAdsSdk_
// initialized), a later visit of the start scene records the preferences
// again but does not read the document again. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "adsdk/config_document.h"
#include "adsdk/network_handler.h"
#include "engine/core/behaviour.h"
#include "engine/core/routine.h"

namespace adsdk {

// The settings this script reads.
inline constexpr std::string_view kBundleIdentifierSetting = "bundle_identifier";
inline constexpr std::string_view kPrivacyPolicySetting = "privacy_policy_url";
inline constexpr std::string_view kDeveloperPageSetting = "developer_page_url";

// The most a start-up document may hold on either branch: it is a few hundred
// bytes in practice, and the same cap bounds the platform's file:// reads. A
// larger file is not read, with a log line; brambleyard-cipher warns when it
// makes one.
inline constexpr std::size_t kMaxStartupDocumentBytes = 4 * 1024 * 1024;

class GameStartScript : public LUMONetworkHandlerDelegate {
  BY_BEHAVIOUR(GameStartScript)
 public:
  // The application's bundle (package) identifier.
  static inline std::string BundleIdentifier;
  // The publisher's privacy-policy page.
  static inline std::string PrivacyPolicy;
  // The publisher's developer page in the app store.
  static inline std::string MoreApps;
  // The configuration address from the start-up document. It is the string
  // the fetch requests (NetworkHandler::configurationAddress) under this name.
  static inline std::string& xmlURL = NetworkHandler::configurationAddress;
  // The deciphered start-up document, and its parse.
  static inline std::optional<std::string> dataObj;
  static inline std::optional<ConfigDocument> xmlObj;
  // The request object handed to the SDK's configuration; made afresh on each first frame.
  static inline std::shared_ptr<NetworkHandler> networkobj;

  // Full path of the start-up document: <asset folder>/<bundle identifier>.xml.
  std::string filePath;

  void start() override;
  // A handler made by this script no longer points at it once it has gone.
  void onDestroy() override;

  // "other" branch: starts LoadFile for every candidate file of the asset folder.
  void userDetailsXmlPath();
  // Loads one candidate file unless its name holds "meta".
  engine::Routine LoadFile(std::filesystem::path xmlFile);
  // "android" branch: fetches filePath through the engine's web client.
  engine::Routine userDetailsXmlPath1();

  // dataObj = obj, then ParseJson.
  void temp_parsingxml(std::string obj);
  // Deciphers a start-up document and parses it; a line in the log when it does not decipher.
  void decipherAndParse(std::string_view cipherText, const std::string& fileName);
  // Parses dataObj (no document type declaration allowed) into xmlObj, then getIDs.
  void ParseJson();
  // xmlURL from the document; the screen never sleeps; the SDK is configured.
  void getIDs();

  void NetworkCallFailure(const std::string& errorMsg) override;  // init without data: the built-in copy
  void NetworkCallSuccess(const std::string& data) override;      // init with the body

  // A file:// address for a local path (made absolute), percent-encoding
  // everything but unreserved characters and '/'.
  static std::string fileUrl(const std::string& path);
};

}  // namespace adsdk
