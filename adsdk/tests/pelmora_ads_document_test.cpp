// Applying the ad configuration document to AdIDs and the manager's fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adsdk/ad_ids.h"
#include "adsdk/config_document.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/sdk_utils.h"
#include "adsdk/tests/ad_state_test_support.h"
#include "engine/prefs/prefs.h"

namespace adsdk {
namespace {

using engine::PreferenceStore;

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Every attribute an entry can carry, each value naming its attribute and `tag`.
Attrs fullEntry(const std::string& tag) {
  // Values follow the pattern tag.name, so fullEntry("one") gives FlurryID="one.FlurryID" and a
  // check can tell which entry a stored text came from. They are all longer than the five units
  // that unscrambling needs, so none of them decodes to the empty text.
  Attrs attrs;
  for (const char* name : {"AdmobBanner",
                           "AdmobInter",
                           "LeadboltAppTrackerID",
                           "HeyZapPublisherKey",
                           "GoogleAnalyticsID",
                           "UnityAdID",
                           "StartApp",
                           "PackageA",
                           "PackageB",
                           "PackageC",
                           "PackageD",
                           "PackageE",
                           "FlurryID",
                           "ShowNewVersionDialog",
                           "ShowMiniAdIconOnGameStart",
                           "LoadingWaitTimeOnGameStart",
                           "ForceDownloadNewGameOnCancelButtonClick",
                           "EnableDelayForbuttonsOnDialogs",
                           "EnableDelayForLevelSelectionLoadingPanel",
                           "ShowBigBannerOnGameStart",
                           "ShowBigBannerOnMainMenu",
                           "AdMobAppID",
                           "_bannerAdUnitId",
                           "_interstitialOnSelectionId",
                           "_interstitialOnGpEndId",
                           "_interstitialOnExit",
                           "_VideoOnRewardId",
                           "_NativeAdID",
                           "_BigBannerAdUnitId",
                           "xmlURL"})
    attrs.emplace_back(name, tag + "." + name);
  // BackFillEnabled is read as a flag by looking for a lower-case t, so a tagged text would not
  // work: "old.BackFillEnabled" and "new.BackFillEnabled" both lack one and would both read as
  // false. The literals give "new" the opposite flag from "old", which lets the missing-attribute
  // test see whether step 8 ran.
  attrs.emplace_back("BackFillEnabled", tag == "new" ? "false" : "true");
  return attrs;
}

// Works on its own copy, so the caller's list is unchanged. A name that is not in the list adds
// nothing and raises nothing, so it has to be spelled as in fullEntry.
Attrs with(Attrs attrs, const std::string& name, const std::string& value) {
  for (auto& [n, v] : attrs)
    if (n == name) v = value;
  return attrs;
}

Attrs without(Attrs attrs, const std::string& name) {
  std::erase_if(attrs, [&](const auto& a) { return a.first == name; });
  return attrs;
}

// Values go in without escaping, so they must not hold quotes, ampersands or less-than signs. The
// text starts with the nine characters of <LumoAds>, and the DefaultNamespace case cuts off
// exactly those to put another root tag in their place.
std::string xmlOf(const std::vector<Attrs>& entries) {
  std::string xml = "<LumoAds>\n";
  for (const Attrs& attrs : entries) {
    xml += "  <IDs";
    for (const auto& [name, value] : attrs) xml += " " + name + "=\"" + value + "\"";
    xml += "/>\n";
  }
  return xml + "</LumoAds>";
}

// What ParseJson does with an accepted text.
void apply(const std::string& xml) {
  // getIDs takes no argument and works on the shared xmlObj, so the parsed document has to be in
  // place first.
  PelmoraAds::xmlObj = ConfigDocument::parse(xml, DoctypePolicy::Accept);
  PelmoraAds::getIDs();
}

class GetIDsTest : public test::AdStateTest {};

// The first seven values are scrambled: the first unit stays and the rest swap in pairs, so
// "s2s1t0a" becomes s, s2, t1, a0, which is "ss2t1a0". The remaining texts are stored unchanged,
// apart from BackFillEnabled, which becomes a flag.
TEST_F(GetIDsTest, OneEntrySetsEveryField) {
  Attrs attrs{{"AdmobBanner", "xBADCFE"},  // odd length: units after the first swapped pairwise
              {"AdmobInter", "y214365z"},  // even length: the last unit stays as well
              {"LeadboltAppTrackerID", "LbEAD"},
              {"HeyZapPublisherKey", "HYeZaP"},
              {"GoogleAnalyticsID", "U-A1G32"},
              {"UnityAdID", "13254"},
              {"StartApp", "s2s1t0a"},
              {"BackFillEnabled", "true"},
              {"PackageA", "com.pub.a"},
              {"PackageB", "com.pub.b"},
              {"PackageC", ""},
              {"PackageD", "com.pub.d"},
              {"PackageE", "com.pub.e"},
              {"FlurryID", "FLURRY-KEY"},
              {"ShowNewVersionDialog", "1"},
              {"ShowMiniAdIconOnGameStart", " 1"},
              {"LoadingWaitTimeOnGameStart", "3.5"},
              {"ForceDownloadNewGameOnCancelButtonClick", "0"},
              {"EnableDelayForbuttonsOnDialogs", "1"},
              {"EnableDelayForLevelSelectionLoadingPanel", "True"},
              {"ShowBigBannerOnGameStart", ""},
              {"ShowBigBannerOnMainMenu", "1"},
              {"AdMobAppID", "ca-app-pub-1~2"},
              {"_bannerAdUnitId", "banner-unit"},
              {"_interstitialOnSelectionId", "selection-unit"},
              {"_interstitialOnGpEndId", "gp-end-unit"},
              {"_interstitialOnExit", "exit-unit"},
              {"_VideoOnRewardId", "reward-unit"},
              {"_NativeAdID", "native-unit"},
              {"_BigBannerAdUnitId", "big-banner-unit"},
              {"xmlURL", "http://ads.example/config.xml"}};
  apply(xmlOf({attrs}));

  EXPECT_EQ(AdIDs::AdmobBannerID, "xABCDEF");
  EXPECT_EQ(AdIDs::AdmobInterID, "y123456z");
  EXPECT_EQ(AdIDs::LeadboltAppTrackerID, "LEbDA");
  EXPECT_EQ(AdIDs::HeyZapPublisherKey, "HeYaZP");
  EXPECT_EQ(AdIDs::GoogleAnalyticsID, "UA-G123");
  EXPECT_EQ(AdIDs::UnityAdID, "12345");
  EXPECT_EQ(AdIDs::StartAppID, "ss2t1a0");
  EXPECT_TRUE(PelmoraAds::isBackFilledEnabled);
  // The packages are joined with a star between them. The empty PackageC still takes its place,
  // which shows as two stars in a row, so the positions of D and E do not shift.
  EXPECT_EQ(PelmoraAds::CrossPromoPackages, "com.pub.a*com.pub.b**com.pub.d*com.pub.e");
  // Optional texts are stored as written: the readers compare them with "1" themselves.
  EXPECT_EQ(AdIDs::FlurryID, "FLURRY-KEY");
  EXPECT_EQ(AdIDs::ShowNewVersionDialog, "1");
  EXPECT_EQ(AdIDs::ShowMiniAdIconOnGameStart, " 1");
  EXPECT_FALSE(isOn(AdIDs::ShowMiniAdIconOnGameStart));
  EXPECT_EQ(AdIDs::LoadingWaitTimeOnGameStart, "3.5");
  EXPECT_EQ(AdIDs::ForceDownloadNewGameOnCancelButtonClick, "0");
  EXPECT_EQ(AdIDs::EnableDelayForbuttonsOnDialogs, "1");
  EXPECT_EQ(AdIDs::EnableDelayForLevelSelectionLoadingPanel, "True");
  EXPECT_EQ(AdIDs::ShowBigBannerOnGameStart, std::optional<std::string>(""));  // present, empty
  EXPECT_EQ(AdIDs::ShowBigBannerOnMainMenu, "1");
  EXPECT_EQ(AdIDs::AdMobAppID, "ca-app-pub-1~2");
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "banner-unit");
  EXPECT_EQ(AdIDs::_interstitialOnSelectionId, "selection-unit");
  EXPECT_EQ(AdIDs::_interstitialOnGpEndId, "gp-end-unit");
  EXPECT_EQ(AdIDs::_interstitialOnExit, "exit-unit");
  EXPECT_EQ(AdIDs::_VideoOnRewardId, "reward-unit");
  EXPECT_EQ(AdIDs::_NativeAdID, "native-unit");
  EXPECT_EQ(AdIDs::_BigBannerAdUnitId, "big-banner-unit");
  EXPECT_EQ(PelmoraAds::PackageA, "com.pub.a");
  EXPECT_EQ(PelmoraAds::PackageC, "");
  EXPECT_EQ(PelmoraAds::PackageE, "com.pub.e");
  EXPECT_EQ(PelmoraAds::xmlURL, "http://ads.example/config.xml");
  EXPECT_EQ(PelmoraAds::getaddsurlpackage(), "com.pub.a");
  EXPECT_EQ(PelmoraAds::getaddsurlpackage2(), "com.pub.b");
  EXPECT_EQ(PelmoraAds::getaddsurlpackage3(), std::optional<std::string>(""));
  EXPECT_EQ(PelmoraAds::getaddsurlpackage4(), "com.pub.d");
  EXPECT_EQ(PelmoraAds::getaddsurlpackage5(), "com.pub.e");
  // The network start ran and stored the unscrambled StartApp identifier.
  EXPECT_EQ(PreferenceStore::getString("StartAppID"), "ss2t1a0");
  // Nothing configured touches the fields the SDK's configuration sets.
  EXPECT_EQ(AdIDs::AppName, std::nullopt);
  EXPECT_EQ(AdIDs::AppBundleID, std::nullopt);
}

TEST_F(GetIDsTest, LaterEntriesOverwriteAndMissingOptionalsKeepEarlierValues) {
  // Only the second entry lacks the two optional attributes. Both entries write the same static
  // fields in document order, so the result is a mix: the last value supplied for an attribute
  // wins, whichever entry it came from.
  Attrs second = without(without(fullEntry("two"), "FlurryID"), "ShowNewVersionDialog");
  apply(xmlOf({fullEntry("one"), second}));
  EXPECT_EQ(AdIDs::FlurryID, "one.FlurryID");
  EXPECT_EQ(AdIDs::ShowNewVersionDialog, "one.ShowNewVersionDialog");
  EXPECT_EQ(AdIDs::ShowMiniAdIconOnGameStart, "two.ShowMiniAdIconOnGameStart");
  EXPECT_EQ(AdIDs::_NativeAdID, "two._NativeAdID");
  EXPECT_EQ(PelmoraAds::getaddsurlpackage(), "two.PackageA");
  EXPECT_EQ(PelmoraAds::xmlURL, "two.xmlURL");
}

TEST_F(GetIDsTest, OptionalsNeverSuppliedStayAbsent) {
  Attrs attrs = fullEntry("one");
  for (const char* name : {"FlurryID", "ShowBigBannerOnGameStart", "EnableDelayForbuttonsOnDialogs"})
    attrs = without(attrs, name);
  apply(xmlOf({attrs}));
  EXPECT_EQ(AdIDs::FlurryID, std::nullopt);
  EXPECT_EQ(AdIDs::ShowBigBannerOnGameStart, std::nullopt);
  EXPECT_EQ(AdIDs::EnableDelayForbuttonsOnDialogs, std::nullopt);
  EXPECT_EQ(AdIDs::ShowNewVersionDialog, "one.ShowNewVersionDialog");
}

TEST_F(GetIDsTest, DebugLogShowsEachEntrysSummaryThenItsPackages) {
  UtilsLumoSdk::isDebugOn = true;
  // The first entry gets its own FlurryID and a banner text of four units, one too few to
  // unscramble. The second has no FlurryID and spells its flag with a capital T, which reads as
  // false.
  Attrs first = with(with(fullEntry("one"), "FlurryID", "FL1"), "AdmobBanner", "abcd");
  Attrs second = with(without(fullEntry("two"), "FlurryID"), "BackFillEnabled", "True");
  apply(xmlOf({first, second}));

  // One message for the short banner text, then a summary and a package line for each of the two
  // entries: 1 + 2 * 2 = 5. The assertion ends the test on another count, so the indexing below
  // stays in range.
  ASSERT_EQ(log.lines.size(), 5u);
  EXPECT_EQ(log.lines[0], "Unable to Decrypt ID. Please verify the Encrypted IDs.");
  // The summary shows the texts after unscrambling. "one.AdmobInter" keeps its o and its final r,
  // and the pairs between them swap: ne, .A, dm, ob, In, te become en, A., md, bo, nI, et. The
  // banner line is blank because its short text was stored empty.
  EXPECT_EQ(log.lines[1],
            "ADMOB BANNER ID: \n"
            "ADMOB INTER ID: oenA.mdbonIetr\n"
            "LEADBOLT APP TRACKER ID: oenL.aebdloAtpprTcaekIrD\n"
            "HEYZAP PUBLISHER KEY: oenH.yeaZPpbuilhsreeKy\n"
            "Flurry ID: \n"  // this entry's own FlurryID is taken after the summary
            "Google Analytics ID: oenG.oolgAeanylitscDI\n"
            "Unity Ad ID: oenU.inytdADI\n"
            "StartApp Publisher Ad ID: oenS.attrpAp\n"
            "Backfilling is: True");
  EXPECT_EQ(log.lines[2], "one.PackageA*one.PackageB*one.PackageC*one.PackageD*one.PackageE");
  // The second summary prints FL1, left in the static field by the first entry. The summary reads
  // the fields, not the entry's attributes.
  EXPECT_NE(log.lines[3].find("\nFlurry ID: FL1\n"), std::string::npos) << log.lines[3];
  EXPECT_TRUE(log.lines[3].ends_with("\nBackfilling is: False")) << log.lines[3];
  EXPECT_EQ(log.lines[4], "two.PackageA*two.PackageB*two.PackageC*two.PackageD*two.PackageE");
}

TEST_F(GetIDsTest, DebugLogOffWritesNothing) {
  apply(xmlOf({with(fullEntry("one"), "UnityAdID", "abc")}));
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  EXPECT_EQ(AdIDs::UnityAdID, std::optional<std::string>(""));
}

TEST_F(GetIDsTest, ShortScrambledTextIsStoredEmptyAndTheEntryGoesOn) {
  UtilsLumoSdk::isDebugOn = true;
  apply(xmlOf({with(fullEntry("one"), "AdmobBanner", "abcd")}));
  // Too short a text is stored as present and empty; it raises no error, unlike a missing
  // attribute.
  EXPECT_EQ(AdIDs::AdmobBannerID, std::optional<std::string>(""));
  EXPECT_EQ(log.lines.at(0), "Unable to Decrypt ID. Please verify the Encrypted IDs.");
  EXPECT_EQ(PelmoraAds::xmlURL, "one.xmlURL");
  EXPECT_TRUE(PreferenceStore::hasKey("StartAppID"));
}

struct BackFillCase {
  const char* name;
  const char* text;
  bool enabled;
};

class BackFillTest : public test::AdStateTest, public ::testing::WithParamInterface<BackFillCase> {};

TEST_P(BackFillTest, EnabledWhenTheTextHoldsALowerCaseT) {
  // Starting from the opposite value makes the test fail if getIDs leaves the flag untouched.
  PelmoraAds::isBackFilledEnabled = !GetParam().enabled;
  apply(xmlOf({with(fullEntry("one"), "BackFillEnabled", GetParam().text)}));
  EXPECT_EQ(PelmoraAds::isBackFilledEnabled, GetParam().enabled);
}

// The text is searched, not compared: "off-set" has a t inside and enables, while "True", "1" and
// "yes" have no lower-case t and disable.
INSTANTIATE_TEST_SUITE_P(Texts, BackFillTest,
                         ::testing::Values(BackFillCase{"true", "true", true}, BackFillCase{"t", "t", true},
                                           BackFillCase{"InsideAWord", "off-set", true},
                                           BackFillCase{"Capital", "True", false},
                                           BackFillCase{"Upper", "TRUE", false},
                                           BackFillCase{"One", "1", false}, BackFillCase{"yes", "yes", false},
                                           BackFillCase{"false", "false", false},
                                           BackFillCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A field of the state getIDs writes, with the step that writes it.
struct Field {
  // Position in the order in which getIDs handles one entry. Both package fields carry 27 because
  // they belong to one step. Reordering getIDs means renumbering here and in the MissingCase list.
  int step;
  const char* name;
  std::function<std::string()> read;
};

// The prefix keeps an empty text, shown as "=", apart from an absent one, shown as "(absent)".
std::string text(const std::optional<std::string>& value) { return value ? "=" + *value : "(absent)"; }

// Brings fields of three kinds, optional texts, plain strings and a bool, to one comparable text
// form. Steps 27 and 29 are sampled by their first and last package instead of all five.
std::vector<Field> fieldsInStepOrder() {
  std::vector<Field> fields = {
      {1, "AdmobBannerID", [] { return text(AdIDs::AdmobBannerID); }},
      {2, "AdmobInterID", [] { return text(AdIDs::AdmobInterID); }},
      {3, "LeadboltAppTrackerID", [] { return text(AdIDs::LeadboltAppTrackerID); }},
      {4, "HeyZapPublisherKey", [] { return text(AdIDs::HeyZapPublisherKey); }},
      {5, "GoogleAnalyticsID", [] { return text(AdIDs::GoogleAnalyticsID); }},
      {6, "UnityAdID", [] { return text(AdIDs::UnityAdID); }},
      {7, "StartAppID", [] { return text(AdIDs::StartAppID); }},
      {8, "isBackFilledEnabled", [] { return PelmoraAds::isBackFilledEnabled ? "true" : "false"; }},
      {9, "CrossPromoPackages", [] { return text(PelmoraAds::CrossPromoPackages); }},
      {10, "FlurryID", [] { return text(AdIDs::FlurryID); }},
      {11, "ShowNewVersionDialog", [] { return text(AdIDs::ShowNewVersionDialog); }},
      {12, "ShowMiniAdIconOnGameStart", [] { return text(AdIDs::ShowMiniAdIconOnGameStart); }},
      {13, "LoadingWaitTimeOnGameStart", [] { return text(AdIDs::LoadingWaitTimeOnGameStart); }},
      {14, "ForceDownload...", [] { return text(AdIDs::ForceDownloadNewGameOnCancelButtonClick); }},
      {15, "EnableDelayForbuttonsOnDialogs", [] { return text(AdIDs::EnableDelayForbuttonsOnDialogs); }},
      {16, "EnableDelayForLevel...", [] { return text(AdIDs::EnableDelayForLevelSelectionLoadingPanel); }},
      {17, "ShowBigBannerOnGameStart", [] { return text(AdIDs::ShowBigBannerOnGameStart); }},
      {18, "ShowBigBannerOnMainMenu", [] { return text(AdIDs::ShowBigBannerOnMainMenu); }},
      {19, "AdMobAppID", [] { return text(AdIDs::AdMobAppID); }},
      {20, "_bannerAdUnitId", [] { return AdIDs::_bannerAdUnitId; }},
      {21, "_interstitialOnSelectionId", [] { return AdIDs::_interstitialOnSelectionId; }},
      {22, "_interstitialOnGpEndId", [] { return AdIDs::_interstitialOnGpEndId; }},
      {23, "_interstitialOnExit", [] { return AdIDs::_interstitialOnExit; }},
      {24, "_VideoOnRewardId", [] { return AdIDs::_VideoOnRewardId; }},
      {25, "_NativeAdID", [] { return AdIDs::_NativeAdID; }},
      {26, "_BigBannerAdUnitId", [] { return AdIDs::_BigBannerAdUnitId; }},
      {27, "PackageA", [] { return PelmoraAds::PackageA; }},
      {27, "PackageE", [] { return PelmoraAds::PackageE; }},
      {28, "xmlURL", [] { return PelmoraAds::xmlURL; }},
      {29, "arrpackages", [] { return text(PelmoraAds::arrpackages[0]) + text(PelmoraAds::arrpackages[4]); }},
  };
  return fields;
}

// Values come in the order of fieldsInStepOrder, so index i means the same field in two snapshots
// and in the field table.
std::vector<std::string> snapshot() {
  std::vector<std::string> values;
  for (const Field& f : fieldsInStepOrder()) values.push_back(f.read());
  return values;
}

struct MissingCase {
  const char* attribute;
  int step;  // the step that needs it first
};

class MissingRequiredTest : public test::AdStateTest, public ::testing::WithParamInterface<MissingCase> {};

// The first entry is complete ("old"), the second lacks one required attribute:
// the second entry's steps before that attribute take effect, nothing after it
// does, the error reaches the caller and the network start does not run.
TEST_P(MissingRequiredTest, StopsAtTheAttributeKeepingWhatCameBefore) {
  // Two complete runs record what each field holds from either entry. The second needs no reset in
  // between, since a complete entry supplies a value for each step.
  apply(xmlOf({fullEntry("old")}));
  const std::vector<std::string> oldValues = snapshot();
  apply(xmlOf({fullEntry("new")}));
  const std::vector<std::string> newValues = snapshot();
  ASSERT_NE(oldValues, newValues);

  // The complete runs left their values in the static fields and StartAppID in the preferences.
  // Without clearing both, new values would show for steps that did not run, and the last check
  // would find a key from before.
  test::resetAdState();
  PreferenceStore::deleteAll();
  PelmoraAds::xmlObj = ConfigDocument::parse(
      xmlOf({fullEntry("old"), without(fullEntry("new"), GetParam().attribute)}), DoctypePolicy::Accept);
  try {
    PelmoraAds::getIDs();
    FAIL() << "no error";
  } catch (const MissingAttributeError& e) {
    EXPECT_EQ(e.attribute(), GetParam().attribute);
  }
  const std::vector<Field> fields = fieldsInStepOrder();
  const std::vector<std::string> values = snapshot();
  for (size_t i = 0; i < fields.size(); ++i) {
    // Take PackageC, step 9: steps 1 to 8 must show the new entry, and the joined packages and all
    // later fields the old one. With xmlURL, step 28, PackageA of step 27 is new while arrpackages
    // of step 29 is still old.
    const std::string& expected = fields[i].step < GetParam().step ? newValues[i] : oldValues[i];
    EXPECT_EQ(values[i], expected) << fields[i].name << " (step " << fields[i].step << ")";
  }
  // The first entry was complete, yet nothing was stored: the network start comes after all
  // entries, not after each.
  EXPECT_FALSE(PreferenceStore::hasKey("StartAppID"));
}

// The packages are needed first by step 9, which joins them, so PackageC stops the run there and
// not at step 27, where the single fields are written.
INSTANTIATE_TEST_SUITE_P(Attributes, MissingRequiredTest,
                         ::testing::Values(MissingCase{"AdmobBanner", 1}, MissingCase{"StartApp", 7},
                                           MissingCase{"BackFillEnabled", 8}, MissingCase{"PackageC", 9},
                                           MissingCase{"AdMobAppID", 19}, MissingCase{"_bannerAdUnitId", 20},
                                           MissingCase{"_NativeAdID", 25},
                                           MissingCase{"_BigBannerAdUnitId", 26}, MissingCase{"xmlURL", 28}),
                         [](const auto& info) {
                           // Attributes that begin with an underscore get a u in front, so
                           // "_NativeAdID" gives the test name "u_NativeAdID".
                           return std::string(info.param.attribute[0] == '_' ? "u" : "") +
                                  info.param.attribute;
                         });

struct NoEntryCase {
  const char* name;
  std::string xml;
};

class NoEntriesTest : public test::AdStateTest, public ::testing::WithParamInterface<NoEntryCase> {};

TEST_P(NoEntriesTest, StoresNothingButStillStartsTheNetworks) {
  // A value from before makes the write visible: the network start must replace it, not leave it
  // because no entry was found.
  PreferenceStore::setString("StartAppID", "from-an-earlier-run");
  apply(GetParam().xml);
  EXPECT_EQ(AdIDs::AdmobBannerID, std::nullopt);
  EXPECT_EQ(AdIDs::_interstitialOnSelectionId, "");
  EXPECT_EQ(PelmoraAds::getaddsurlpackage(), std::nullopt);
  EXPECT_EQ(PelmoraAds::xmlURL, "");
  // The network start stores the absent StartApp identifier as the empty text.
  EXPECT_TRUE(PreferenceStore::hasKey("StartAppID"));
  EXPECT_EQ(PreferenceStore::getString("StartAppID"), "");
}

// Entries count only as IDs elements below the root and outside a namespace. In RootNamedIds the
// root itself has that name and its child another. In DefaultNamespace the entry is complete, but
// it inherits the root's namespace, so its name no longer matches.
INSTANTIATE_TEST_SUITE_P(
    Documents, NoEntriesTest,
    ::testing::Values(NoEntryCase{"EmptyRoot", "<LumoAds/>"},
                      NoEntryCase{"RootNamedIds", "<IDs AdmobBanner=\"abcdef\"><Other/></IDs>"},
                      NoEntryCase{"DefaultNamespace",
                                  "<LumoAds xmlns=\"urn:lumo\">" + xmlOf({fullEntry("ns")}).substr(9)}),
    [](const auto& info) { return std::string(info.param.name); });

// No document at all differs from a document without entries: the error leaves getIDs before the
// network start, so no key is written.
TEST_F(GetIDsTest, WithoutAParsedDocumentRaisesAndStartsNothing) {
  EXPECT_THROW(PelmoraAds::getIDs(), DocumentError);
  EXPECT_FALSE(PreferenceStore::hasKey("StartAppID"));
}

}  // namespace
}  // namespace adsdk
