// The five cross-promotion icon classes. They behave alike (cross_promo_icon.h)
// and differ in the package slot of PelmoraAds they read:
//
//   MiniADdIcon_script    getaddsurlpackage()   "PackageA"
//   MiniADdIcon2_script   getaddsurlpackage2()  "PackageB"
//   MiniADdIcon3_script   getaddsurlpackage3()  "PackageC"
//   MiniADdIcon4_script   getaddsurlpackage4()  "PackageD"
//   MiniADdIcon5_script   getaddsurlpackage5()  "PackageE"
//
// Each class has its own statics, shared by all of its objects and
// independent of the other four: MiniADdIcon2_script::miniicon_url is the
// store link of the second promoted game, which the start-up panel reads.
#pragma once

#include <optional>
#include <string>

#include "adsdk/cross_promo_icon.h"
#include "adsdk/pelmora_ads.h"

namespace adsdk {

template <std::optional<std::string> (*Package)()>
class CrossPromoIconClass : public CrossPromoIcon {
 public:
  static inline CrossPromoIconStatics statics;
  // The statics under their own names.
  static inline std::string& url = statics.url;
  static inline std::string& miniicon_url = statics.miniicon_url;
  static inline std::string& tempaddpackage = statics.tempaddpackage;
  static inline bool& checkurl = statics.checkurl;
  static inline bool& miconok = statics.miconok;
  static inline bool& icon1ok = statics.icon1ok;
  static inline bool& icon2ok = statics.icon2ok;
  static inline bool& checkall = statics.checkall;

 protected:
  CrossPromoIconClass() : CrossPromoIcon(statics, Package) {}
};

class MiniADdIcon_script final : public CrossPromoIconClass<&PelmoraAds::getaddsurlpackage> {
  BY_BEHAVIOUR(MiniADdIcon_script)
};

class MiniADdIcon2_script final : public CrossPromoIconClass<&PelmoraAds::getaddsurlpackage2> {
  BY_BEHAVIOUR(MiniADdIcon2_script)
};

class MiniADdIcon3_script final : public CrossPromoIconClass<&PelmoraAds::getaddsurlpackage3> {
  BY_BEHAVIOUR(MiniADdIcon3_script)
};

class MiniADdIcon4_script final : public CrossPromoIconClass<&PelmoraAds::getaddsurlpackage4> {
  BY_BEHAVIOUR(MiniADdIcon4_script)
};

class MiniADdIcon5_script final : public CrossPromoIconClass<&PelmoraAds::getaddsurlpackage5> {
  BY_BEHAVIOUR(MiniADdIcon5_script)
};

}  // namespace adsdk
