// Obtaining the ad configuration document: PelmoraAds::setConfig, init, the
// once-per-run guard and the built-in fallback copy.
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "adsdk/ad_ids.h"
#include "adsdk/config_document.h"
#include "adsdk/network_handler.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/sdk_utils.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"

namespace adsdk {

void PelmoraAds::setConfig(bool debugMode, const std::string& mpackageName, const std::string& AppName,
                           const std::string& AppBundleVersion, NetworkHandler& networkHandObj,
                           int32_t screen_Orientation) {
  Current_ScreenOrientation = screen_Orientation;
  HaltEverything = !UtilsLumoSdk::isInternetConnected();
  UtilsLumoSdk::isDebugOn = debugMode;
  if (HaltEverything) {
    engine::Log::write("LUMO SDK::Internet not Available. Dont Expect any ads.");
    return;
  }
  // Must be set before the request's outcome arrives, because readDataLocally looks up the
  // built-in copy by this name.
  packageName = mpackageName;
  // Package tests the connection again. If it was lost since the test above, no request is sent
  // and the delegate gets no callback.
  networkHandObj.Package(mpackageName);
  AdIDs::AppName = AppName;
  AdIDs::AppBundleID = AppBundleVersion;
}

void PelmoraAds::init(const std::optional<std::string>& data) {
  if (!HaltEverything) {
    if (data) {
      try {
        setDataObj(*data);
      } catch (const std::exception& e) {
        // A served document that does not parse is no configuration: the built-in copy stands in.
        engine::Log::warning(std::string("Ad configuration not used: the served document does not parse (") +
                             e.what() + "); using the built-in copy");
        // setDataObj sets the guard before it parses, so after a failed parse it must be cleared
        // or readDataLocally would return at its first test. Fields already applied from the
        // served document stay until the built-in copy overwrites them.
        isDataRead = false;
        readDataLocally();
      }
    } else {
      readDataLocally();
    }
  }
  // Reached after an offline start and after a failed fallback too, so it says that init has run,
  // not that a configuration was applied.
  pelmoraAdsSdk_initialized = true;
}

void PelmoraAds::setDataObj(const std::string& obj) {
  if (HaltEverything) return;
  UtilsLumoSdk::Log("Setting Data for Parsing.");
  if (isDataRead) {
    UtilsLumoSdk::Log("Data Already Set...");
    return;
  }
  dataObj = obj;
  isDataRead = true;
  ParseJson();
  UtilsLumoSdk::Log("Successfully Read::::");
}

void PelmoraAds::readDataLocally() {
  if (isDataRead) {
    UtilsLumoSdk::Log("Data Already Set");
    return;
  }
  UtilsLumoSdk::Log("Error reading file from network: REading Locally");
  const std::string name = packageName.value_or(std::string());
  const std::optional<std::string_view> text = engine::Resources::text(name);
  if (!text) {
    UtilsLumoSdk::Log(name + ".xml not found or not readable");
    engine::Log::warning("LUMO SDK::file not found: no built-in resource \"" + name + "\"");
  } else {
    try {
      // Goes through setDataObj, which sets the guard itself, so the early return below also
      // leaves the one attempt used up.
      setDataObj(std::string(*text));
    } catch (const std::exception&) {
      return;  // the built-in copy is the last resort; what it applied before the error stays
    }
  }
  // Matters when the resource is missing: setDataObj was not called, and this still marks the
  // attempt as made.
  isDataRead = true;
}

void PelmoraAds::ParseJson() {
  if (!dataObj) throw DocumentError("no ad configuration text has been set");
  // The assignment happens only after parse has returned, so a text that does not parse leaves the
  // previous xmlObj in place.
  xmlObj = ConfigDocument::parse(*dataObj, DoctypePolicy::Accept);
  getIDs();
}

void PelmoraAds::temp_parsingxml(const std::string& obj) {
  dataObj = obj;
  ParseJson();
}

}  // namespace adsdk
