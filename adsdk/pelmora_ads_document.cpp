// Applying the ad configuration document: PelmoraAds::getIDs and the package texts.
#include <string>

#include "adsdk/ad_ids.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/sdk_utils.h"

namespace adsdk {
namespace {

// An absent identifier becomes empty text, so its label still gets a line in the summary.
std::string orNothing(const std::optional<std::string>& value) { return value.value_or(std::string()); }

// Nine labelled lines, joined by line feeds, no line feed at the end.
std::string summary() {
  return "ADMOB BANNER ID: " + orNothing(AdIDs::AdmobBannerID) +                   //
         "\nADMOB INTER ID: " + orNothing(AdIDs::AdmobInterID) +                   //
         "\nLEADBOLT APP TRACKER ID: " + orNothing(AdIDs::LeadboltAppTrackerID) +  //
         "\nHEYZAP PUBLISHER KEY: " + orNothing(AdIDs::HeyZapPublisherKey) +       //
         "\nFlurry ID: " + orNothing(AdIDs::FlurryID) +                            //
         "\nGoogle Analytics ID: " + orNothing(AdIDs::GoogleAnalyticsID) +         //
         "\nUnity Ad ID: " + orNothing(AdIDs::UnityAdID) +                         //
         "\nStartApp Publisher Ad ID: " + orNothing(AdIDs::StartAppID) +           //
         "\nBackfilling is: " + (PelmoraAds::isBackFilledEnabled ? "True" : "False");
}

// An optional attribute overwrites its field only when the entry carries it.
void takeIfPresent(const ConfigEntry& entry, const char* name, std::optional<std::string>& field) {
  // The test is for presence, not content: an attribute that is present but empty replaces the
  // field, while a missing one leaves the value of an earlier entry standing.
  if (std::optional<std::string> value = entry.optional(name)) field = std::move(value);
}

// One entry, step by step. Every assignment happens as soon as its attribute has
// been read, so a missing required attribute leaves the earlier steps applied.
void applyEntry(const ConfigEntry& entry) {
  // These seven identifiers are stored scrambled and go through decryptID: "abcde" is kept as
  // "acbed". A text of fewer than 5 units is stored as empty text and does not stop the entry.
  AdIDs::AdmobBannerID = PelmoraAds::decryptID(entry.required("AdmobBanner"));
  AdIDs::AdmobInterID = PelmoraAds::decryptID(entry.required("AdmobInter"));
  AdIDs::LeadboltAppTrackerID = PelmoraAds::decryptID(entry.required("LeadboltAppTrackerID"));
  AdIDs::HeyZapPublisherKey = PelmoraAds::decryptID(entry.required("HeyZapPublisherKey"));
  AdIDs::GoogleAnalyticsID = PelmoraAds::decryptID(entry.required("GoogleAnalyticsID"));
  AdIDs::UnityAdID = PelmoraAds::decryptID(entry.required("UnityAdID"));
  AdIDs::StartAppID = PelmoraAds::decryptID(entry.required("StartApp"));

  // The search is case-sensitive and looks anywhere in the text: "true" gives true, "false" gives
  // false.
  PelmoraAds::isBackFilledEnabled = entry.required("BackFillEnabled").find('t') != std::string::npos;

  // FlurryID is reported as it stands before this entry's own value is taken below.
  UtilsLumoSdk::Log(summary());

  // The list is built in a local string, so a missing package attribute throws before
  // CrossPromoPackages changes. Packages a, b, c, d and e give "a*b*c*d*e".
  std::string packages = entry.required("PackageA");
  for (const char* name : {"PackageB", "PackageC", "PackageD", "PackageE"})
    packages += "*" + entry.required(name);
  PelmoraAds::CrossPromoPackages = std::move(packages);

  takeIfPresent(entry, "FlurryID", AdIDs::FlurryID);
  takeIfPresent(entry, "ShowNewVersionDialog", AdIDs::ShowNewVersionDialog);
  takeIfPresent(entry, "ShowMiniAdIconOnGameStart", AdIDs::ShowMiniAdIconOnGameStart);
  takeIfPresent(entry, "LoadingWaitTimeOnGameStart", AdIDs::LoadingWaitTimeOnGameStart);
  takeIfPresent(entry, "ForceDownloadNewGameOnCancelButtonClick",
                AdIDs::ForceDownloadNewGameOnCancelButtonClick);
  takeIfPresent(entry, "EnableDelayForbuttonsOnDialogs", AdIDs::EnableDelayForbuttonsOnDialogs);
  takeIfPresent(entry, "EnableDelayForLevelSelectionLoadingPanel",
                AdIDs::EnableDelayForLevelSelectionLoadingPanel);
  takeIfPresent(entry, "ShowBigBannerOnGameStart", AdIDs::ShowBigBannerOnGameStart);
  takeIfPresent(entry, "ShowBigBannerOnMainMenu", AdIDs::ShowBigBannerOnMainMenu);

  // Unlike the identifiers at the top of this function, these are stored exactly as the document
  // has them, without decryptID.
  AdIDs::AdMobAppID = entry.required("AdMobAppID");
  AdIDs::_bannerAdUnitId = entry.required("_bannerAdUnitId");
  AdIDs::_interstitialOnSelectionId = entry.required("_interstitialOnSelectionId");
  AdIDs::_interstitialOnGpEndId = entry.required("_interstitialOnGpEndId");
  AdIDs::_interstitialOnExit = entry.required("_interstitialOnExit");
  AdIDs::_VideoOnRewardId = entry.required("_VideoOnRewardId");
  AdIDs::_NativeAdID = entry.required("_NativeAdID");
  AdIDs::_BigBannerAdUnitId = entry.required("_BigBannerAdUnitId");

  // The join above has already required these five attributes, so an entry lacking one has thrown
  // before reaching the separate fields.
  PelmoraAds::PackageA = entry.required("PackageA");
  PelmoraAds::PackageB = entry.required("PackageB");
  PelmoraAds::PackageC = entry.required("PackageC");
  PelmoraAds::PackageD = entry.required("PackageD");
  PelmoraAds::PackageE = entry.required("PackageE");
  // NetworkHandler requests configurationAddress, not this field, so storing a new address here
  // does not redirect a fetch.
  PelmoraAds::xmlURL = entry.required("xmlURL");

  // Assigned after the last required attribute, so the five slots change together; an entry that
  // throws earlier leaves the slots of the previous one.
  PelmoraAds::arrpackages = {PelmoraAds::PackageA, PelmoraAds::PackageB, PelmoraAds::PackageC,
                             PelmoraAds::PackageD, PelmoraAds::PackageE};
  UtilsLumoSdk::Log(*PelmoraAds::CrossPromoPackages);
}

}  // namespace

// ParseJson calls this right after storing xmlObj. With several entries, the last one decides
// every required field, but an optional value from an earlier entry survives when later entries
// lack it.
void PelmoraAds::getIDs() {
  if (!xmlObj) throw DocumentError("no ad configuration document has been parsed");
  for (const ConfigEntry& entry : xmlObj->entries()) applyEntry(entry);
  // Comes after the loop so that the stored StartAppID preference is the one left by the last
  // entry.
  InitializeAllAdNetworks();
}

// The getters return copies, so a text already handed out does not change when another document is
// applied.
std::optional<std::string> PelmoraAds::getaddsurlpackage() { return arrpackages[0]; }
std::optional<std::string> PelmoraAds::getaddsurlpackage2() { return arrpackages[1]; }
std::optional<std::string> PelmoraAds::getaddsurlpackage3() { return arrpackages[2]; }
std::optional<std::string> PelmoraAds::getaddsurlpackage4() { return arrpackages[3]; }
std::optional<std::string> PelmoraAds::getaddsurlpackage5() { return arrpackages[4]; }

}  // namespace adsdk
