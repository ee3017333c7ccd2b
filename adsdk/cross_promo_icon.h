// Cross-promotion icons: a small object that advertises another of the
// publisher's games. Once the ad configuration document has been applied, an
// icon takes its package text from PelmoraAds, downloads up to three pictures
// of that game into the data folder, then shows the main picture alone or
// cycles through all three with fades, and opens the game's store page when
// tapped.
//
// Five behaviour classes (MiniADdIcon_script ... MiniADdIcon5_script, in
// mini_ad_icon_scripts.h) share this one implementation; they differ in the
// package slot they read and each has its own statics, shared by every object
// of that class.
//
// Cache files sit directly in the data folder: <name>.png, <name>.1.png and
// <name>.2.png, where <name> is getFileName(package text). They hold the
// downloaded bytes unchanged and are never refreshed, so a picture once cached
// is used for good. A download is kept only when it decodes as a picture; an
// address is fetched at most once a run, and a picture that cannot be decoded
// is remembered as bad for the run (and a cached one removed, so that a later
// launch fetches it again), so a broken icon is never downloaded over and over. A name that could leave the
// folder (a path separator, "..", a NUL) or is empty is refused with a log line: nothing is downloaded or
// shown for it.
//
// Settings: "icon_server_url", the publisher's icon server ending in "/"
// (one is added when it is missing); "platform_branch", "android" (the
// default) or "other". On the other branch the icons get neither a download
// address for the main picture nor a store link, so the main picture can only
// come from the cache. Pictures are fetched only over http and https.
//
// Main thread only. Downloads run in the engine's web client and are polled
// by the timed sequences once a frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/render/mesh_renderer.h"

namespace adsdk {

struct IconSprite;

inline constexpr std::string_view kIconServerSetting = "icon_server_url";
inline constexpr std::string_view kPlatformBranchSetting = "platform_branch";

// The statics of one icon class. Flags are only ever set, never cleared.
struct CrossPromoIconStatics {
  std::string url;             // download address of the main picture: the package text (android branch)
  std::string miniicon_url;    // the promoted game's store link (android branch)
  std::string tempaddpackage;  // the package text taken from the configuration
  bool checkurl = false;       // the package text is taken and the background download started
  bool miconok = false;        // the main picture is in the cache
  bool icon1ok = false;        // picture variant 1 is in the cache
  bool icon2ok = false;        // picture variant 2 is in the cache
  bool checkall = false;       // the background download got far enough to decide what to show
  std::set<std::string> fetchedUrls;  // addresses requested this run, each at most once
  bool bad[3] = {};                   // main, variant 1, variant 2: could not be decoded this run
};

class CrossPromoIcon : public engine::Behaviour {
 public:
  engine::Primitive quadmesh = engine::Primitive::Plane;  // given to an IconMesh when the icon shows on it
  std::shared_ptr<const IconSprite> tempaddsprite;        // the sprite last made from a picture
  bool dontshow = false;      // a display sequence has been started since the object was switched on
  std::string tempurl;        // the package text as last read from the configuration
  bool checkshowadd = false;  // the object has something to show the icon on
  engine::Vec3 startpos{};    // noted by onmove
  engine::Vec3 currentpos{};  // the object's position at its first frame
  int32_t checkcount = 0;     // first frames the object has had

  // The image name of a package text: the part after the last "/" when the
  // text holds both "/" and "."; otherwise the text unchanged.
  static std::string getFileName(const std::string& tempaddpackage);

  // Hides the object's picture; an object with nothing to show on starts the
  // background download when the package text has been taken already.
  void start() override;
  // Switched on again after its first frame: it may decide what to show afresh.
  void onEnable() override;
  // Takes the package text, then decides once what to show (main picture alone or the cycle).
  void update() override;

  // Timed sequences, each started by its name.
  engine::Routine Temp_atbackend_GetAddPackage();  // the background download
  engine::Routine GetAddPackage();                 // the main picture, for good
  engine::Routine GetAddPackage0();                // the cycle: main picture,
  engine::Routine goblack();                       //   pause,
  engine::Routine GetAddPackage1();                //   variant 1,
  engine::Routine goblack2();                      //   pause,
  engine::Routine GetAddPackage2();                //   variant 2, then main again

  // Waits `delay` seconds of real time, checking at once and then once a frame;
  // 0 or less ends without waiting a frame.
  static engine::Routine WaitForRealSeconds(float delay);

  // Handlers bound in the scene.
  void OnMiniaddicon();   // opens the store link through engine::UrlOpener
  void setback();         // to (currentpos.x - 4, currentpos.y, 0)
  void setforth();        // to (currentpos.x + 4, currentpos.y, 0)
  void onmove();          // startpos = (currentpos.x, currentpos.y, 0)
  void setoriginalpos();  // back to currentpos

 protected:
  using PackageAccessor = std::optional<std::string> (*)();
  CrossPromoIcon(CrossPromoIconStatics& statics, PackageAccessor package)
      : shared_(statics), package_(package) {}

 private:
  enum class Picture { Main, Variant1, Variant2 };

  // GETs `url` unless it was requested before in this run; when the bytes
  // decode as a picture, writes them to `cacheFile` and sets `ok`, otherwise
  // marks the picture bad.
  engine::Routine fetchToCache(Picture picture, std::string url, std::filesystem::path cacheFile, bool& ok);
  // Whether the bytes decode; otherwise logs, marks the picture bad and says no.
  bool decodes(Picture picture, const std::string& bytes, const std::filesystem::path& file);
  // Shows the picture from the cache, or fetched (and cached) when it is not
  // there; switches the object off when it can be neither fetched nor decoded.
  engine::Routine obtainAndShow(Picture picture);
  void show(const std::shared_ptr<const IconSprite>& sprite);
  void fade(bool toBlack, float speed);

  std::optional<std::filesystem::path> cacheFile(Picture picture) const;
  std::string downloadUrl(Picture picture) const;

  CrossPromoIconStatics& shared_;
  PackageAccessor package_;
};

}  // namespace adsdk
