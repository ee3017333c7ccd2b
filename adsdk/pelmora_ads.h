// PelmoraAds: the ad SDK's static manager. This header holds what applies the
// ad configuration document to AdIDs (getIDs and the package texts of the
// cross-promotion icons), the unscrambling of identifiers (decryptID), the
// network start that follows an applied document, and the rewarded-video hook.
// Used only through its statics, which live for the whole process and are
// never reset. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "adsdk/config_document.h"
#include "adsdk/incentivized_callback.h"

namespace adsdk {

class NetworkHandler;

class PelmoraAds {
 public:
  PelmoraAds() = delete;

  // --- The ad configuration document and what it sets here ---

  // The parsed ad configuration document whose root getIDs walks; absent until one is parsed.
  static inline std::optional<ConfigDocument> xmlObj;
  // True when the last applied "BackFillEnabled" contains a lower-case 't'; only logged.
  static inline bool isBackFilledEnabled = true;
  // "PackageA" ... "PackageE" of the last applied entry joined by "*".
  static inline std::optional<std::string> CrossPromoPackages;
  static inline std::string PackageA;
  static inline std::string PackageB;
  static inline std::string PackageC;
  static inline std::string PackageD;
  static inline std::string PackageE;
  static inline std::string xmlURL;
  // Slots 0..4 hold PackageA ... PackageE once an entry has been applied.
  static inline std::array<std::optional<std::string>, 5> arrpackages;

  // Applies every entry of xmlObj to AdIDs and the fields above, in document
  // order, then runs InitializeAllAdNetworks (also for a document without
  // entries). A missing required attribute throws MissingAttributeError: what
  // was stored before it stays, the rest of the document is not applied and
  // the network start does not run. Throws DocumentError when no document has
  // been parsed.
  static void getIDs();

  // The cross-promotion package texts, slots 0..4 of arrpackages; absent before
  // any entry has been applied.
  static std::optional<std::string> getaddsurlpackage();
  static std::optional<std::string> getaddsurlpackage2();
  static std::optional<std::string> getaddsurlpackage3();
  static std::optional<std::string> getaddsurlpackage4();
  static std::optional<std::string> getaddsurlpackage5();

  // --- Identifier decoding, network start, rewarded videos ---

  // Receiver of rewarded-video rewards; not owned. Whoever sets it clears it
  // before the receiver goes away. The game never sets it.
  static inline IuserInIcentivizedCallback* callbackObj = nullptr;
  static inline const std::string LUMO_SDK_Version = "Version 3.4 Updated on 30/9/2015";

  // Unscrambles a configured identifier: on the text's UTF-16 units, the
  // first unit stays, the units after it are swapped pairwise, and for an even
  // length the last unit stays too ("abcde" -> "acbed", "abcdef" -> "acbedf").
  // Its own inverse. A text of fewer than 5 units gives the empty text and the
  // SDK log line "Unable to Decrypt ID. Please verify the Encrypted IDs.".
  static std::string decryptID(const std::string& val);

  // Runs after a document has been applied: stores AdIDs.StartAppID in the
  // string preference "StartAppID" (the empty text while it is absent).
  static void InitializeAllAdNetworks();

  // A rewarded video was watched: rewards through callbackObj when there is
  // one. `amount` is not used.
  static void VideoAdRewardedEvent(int32_t amount);

  // --- Obtaining the document: the request, the built-in copy, the once-per-run guard ---

  static constexpr int32_t ScreenOrientation_Landscape = 1;
  static constexpr int32_t ScreenOrientation_Portrait = 2;
  // The orientation given to setConfig; not read by the game.
  static inline int32_t Current_ScreenOrientation = 1;
  // Decided once by setConfig: there was no network, so nothing of the fetch
  // happens in this run. Never cleared.
  static inline bool HaltEverything = false;
  // The bundle identifier given to setConfig; names the built-in copy of the document.
  static inline std::optional<std::string> packageName;
  // The document text last accepted.
  static inline std::optional<std::string> dataObj;
  // Once-per-run guard: a text has been accepted (or the built-in copy tried).
  static inline bool isDataRead = false;
  // init has run to its end; the start-up script then does not fetch again.
  static inline bool pelmoraAdsSdk_initialized = false;

  // Configures the SDK and starts the request, in this order: the orientation;
  // HaltEverything from the connectivity test; the debug flag of the SDK log.
  // Offline, it writes "LUMO SDK::Internet not Available. Dont Expect any ads."
  // to the engine's log and returns. Otherwise it keeps the bundle identifier,
  // writes the handler's Package (which sends the request) and stores AppName
  // and AppBundleVersion in AdIDs.
  static void setConfig(bool debugMode, const std::string& mpackageName, const std::string& AppName,
                        const std::string& AppBundleVersion, NetworkHandler& networkHandObj,
                        int32_t screen_Orientation);

  // Takes the request's outcome: the body to apply, or nothing when the request
  // failed, which falls back to the built-in copy. Does neither after an
  // offline start. Sets pelmoraAdsSdk_initialized unless an error leaves
  // applying the body (that error propagates to the caller).
  static void init(const std::optional<std::string>& data);

  // Accepts `obj` as the run's document and applies it (ParseJson), unless a
  // text has been accepted already ("Data Already Set..."). The guard is set
  // before parsing, so a text that fails still uses up the run's one chance;
  // its error propagates.
  static void setDataObj(const std::string& obj);

  // The fallback: applies the built-in text resource named packageName, once
  // per run. A missing resource is logged; an error in applying it is
  // swallowed silently.
  static void readDataLocally();

  // Parses dataObj (a document type declaration is skipped, nothing external
  // is read) into xmlObj and applies it with getIDs. Throws DocumentError.
  static void ParseJson();

  // dataObj = obj, then ParseJson, bypassing both the guard and HaltEverything.
  // The game does not call it.
  static void temp_parsingxml(const std::string& obj);
};

}  // namespace adsdk
