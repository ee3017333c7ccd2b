/*
 * Shows a promoted game's picture on an object and opens its store page on request. update takes
 * the package text into shared_ once, derives addresses from it and starts a routine that caches a
 * main picture and two variants on disk. The flags this routine sets decide whether an icon shows
 * one still picture or loops through three with fades. Either way obtainAndShow reads the cache or
 * downloads, decodes the PNG and hands a sprite to the object's drawing component. Nothing is
 * displayed before checkurl and then checkall are set, and dontshow keeps update from starting a
 * display twice.
 */
#include "adsdk/cross_promo_icon.h"

#include <system_error>
#include <utility>

#include "adsdk/icon_visuals.h"
#include "adsdk/png_decode.h"
#include "adsdk/screen_fader.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/publisher_settings.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/texture_library.h"
#include "engine/ui/image.h"
#include "engine/web/url_opener.h"
#include "engine/web/url_scheme.h"
#include "engine/web/web_options.h"
#include "engine/web/web_system.h"

namespace adsdk {
namespace {

namespace fs = std::filesystem;
using engine::Routine;

constexpr std::string_view kStoreLinkPrefix = "market://details?id=";
constexpr std::string_view kVariantFolder = "moreadicons/";
constexpr float kPixelsPerUnit = 128;

// Holds log lines to one line of printable text.
std::string printable(std::string_view text) {
  std::string out = engine::clipForLog(text, 64);
  // Line feeds and other control characters become '?', so the text can't split a log entry. The
  // cast matters where char is signed: bytes from 0x80 up would be negative, compare below 0x20
  // and spoil UTF-8 text.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

// The image name of the package text when it can name files in the data
// folder and nowhere else; otherwise nothing, with a log line.
std::optional<std::string> safeCacheName(const std::string& packageText) {
  // getFileName can return text that still has separators: "a/b" has no '.', comes back whole and
  // is refused below. The ".." test is broad and refuses "a..b" too.
  std::string name = CrossPromoIcon::getFileName(packageText);
  const char* reason = nullptr;
  if (name.empty()) {
    reason = "empty";
  } else if (name.find('\0') != std::string::npos) {
    reason = "NUL character";
  } else if (name.find_first_of("/\\") != std::string::npos) {
    reason = "path separator";
  } else if (name.find("..") != std::string::npos) {
    reason = "\"..\"";
  }
  if (reason) {
    engine::Log::warning(std::string("Cross-promotion icon: cache name refused (") + reason +
                         "): " + printable(name));
    return std::nullopt;
  }
  return name;
}

// Callers pass a Picture cast to int, and the same number indexes shared_.bad, so renumbering that
// enumeration would change the cached file names.
std::string_view suffixOf(int variant) { return variant == 1 ? ".1.png" : variant == 2 ? ".2.png" : ".png"; }

// The publisher's icon server, ending in "/".
std::string iconBaseAddress() {
  std::string base = engine::PublisherSettings::get(kIconServerSetting, "");
  // An unset server stays empty and does not become "/".
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

bool onAndroidBranch() {
  // Any value other than "other" counts as Android, and so does a missing setting.
  return engine::PublisherSettings::get(kPlatformBranchSetting, "android") != "other";
}

// Pictures come over http or https. A text without a scheme is left to the web
// client, which fails it as it fails any such address.
bool fetchAllowed(const std::string& url) {
  const std::optional<std::string> scheme = engine::urlScheme(url);
  if (!scheme || *scheme == "http" || *scheme == "https") return true;
  engine::Log::warning("Cross-promotion icon: address refused (scheme " + printable(*scheme) +
                       "): " + printable(url));
  return false;
}

}  // namespace

// "icons/com.foo.bar" gives "com.foo.bar", while "com.foo.bar" has no '/' and comes back
// unchanged. Text with a '.' that ends in '/' gives an empty name, which safeCacheName refuses.
std::string CrossPromoIcon::getFileName(const std::string& tempaddpackage) {
  if (tempaddpackage.find('/') != std::string::npos && tempaddpackage.find('.') != std::string::npos)
    return tempaddpackage.substr(tempaddpackage.rfind('/') + 1);
  return tempaddpackage;
}

std::optional<fs::path> CrossPromoIcon::cacheFile(Picture picture) const {
  const std::optional<std::string> name = safeCacheName(shared_.tempaddpackage);
  if (!name) return std::nullopt;
  return engine::Files::dataFolder() / (*name + std::string(suffixOf(static_cast<int>(picture))));
}

std::string CrossPromoIcon::downloadUrl(Picture picture) const {
  // The main picture uses shared_.url as it stands, which update fills on the Android branch
  // alone. Variants come from the icon server: "com.foo.bar" becomes
  // "moreadicons/com.foo.bar.1.png" below it.
  if (picture == Picture::Main) return shared_.url;
  return iconBaseAddress() + std::string(kVariantFolder) + getFileName(shared_.tempaddpackage) +
         std::string(suffixOf(static_cast<int>(picture)));
}

void CrossPromoIcon::start() {
  currentpos = transform().position();
  dontshow = false;
  checkshowadd = true;
  auto* image = object().getComponent<engine::Image>();
  if (image) image->setEnabled(false);
  auto* renderer = object().getComponent<SpriteRenderer>();
  if (renderer) renderer->enabled = false;
  // An object with nothing to draw on only downloads. checkshowadd keeps update from starting a
  // display, and the caching starts at once if the package text is already known; otherwise update
  // starts it.
  if (!image && !renderer && !object().getComponent<IconMesh>()) {
    checkshowadd = false;
    if (shared_.checkurl) startRoutine(Temp_atbackend_GetAddPackage());
  }
  checkcount += 1;
}

void CrossPromoIcon::onEnable() {
  // Once start has run, enabling the object again lets update begin the display anew.
  if (checkcount > 0) dontshow = false;
}

void CrossPromoIcon::update() {
  CrossPromoIconStatics& s = shared_;
  if (!s.checkurl) {
    // The frame that reads the package text ends here and a later one uses it; an absent or empty
    // value is asked for again on the next update.
    if (tempurl.empty()) {
      tempurl = package_().value_or(std::string());
      return;
    }
    s.tempaddpackage = tempurl;
    s.checkurl = true;
    if (onAndroidBranch()) {
      s.url = s.tempaddpackage;
      // The picture's file name doubles as the store's package id, so "icons/com.foo.bar" leads to
      // the page of com.foo.bar.
      s.miniicon_url = std::string(kStoreLinkPrefix) + getFileName(s.tempaddpackage);
    }
    startRoutine(Temp_atbackend_GetAddPackage());
    return;
  }
  if (!s.checkall || !checkshowadd) return;
  // The main picture alone gives the still display, and all three give the fading loop.
  if (s.miconok && !s.icon1ok && !s.icon2ok && !dontshow) {
    dontshow = true;
    startRoutine(GetAddPackage());
  }
  if (s.miconok && s.icon1ok && s.icon2ok && !dontshow) {
    dontshow = true;
    startRoutine(GetAddPackage0());
  }
}

// The pixels are thrown away, since only validity counts here; obtainAndShow decodes again. A
// failure marks the picture kind, not the address, so another address for the same variant is not
// tried either.
bool CrossPromoIcon::decodes(Picture picture, const std::string& bytes, const fs::path& file) {
  if (decodePng({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}).image) return true;
  engine::Log::warning("Cross-promotion icon: unreadable picture " + printable(file.filename().string()) +
                       "; not used again this run");
  shared_.bad[static_cast<int>(picture)] = true;
  return false;
}

namespace {

// A picture with no address (none configured for this platform) is no failure to report.
void logFetchFailure(const engine::WebRequest& request) {
  if (!request.url().empty())
    engine::Log::warning("Cross-promotion icon not fetched: " + request.url() + ": " + request.error());
}

}  // namespace

// ok lives in the caller's frame, so the caller must await this routine and not let it run on
// alone. Clearing it first makes each early exit read as a failure.
Routine CrossPromoIcon::fetchToCache(Picture picture, std::string url, fs::path cacheFile, bool& ok) {
  ok = false;
  if (shared_.bad[static_cast<int>(picture)] || !fetchAllowed(url)) co_return;
  // insert both tests and records the address. Recording before the request goes out stops a
  // second routine from asking during the wait; that routine gets ok false, even if the first
  // request later succeeds.
  if (!shared_.fetchedUrls.insert(url).second) co_return;  // requested before in this run
  const std::shared_ptr<engine::WebRequest> request = engine::WebSystem::get().get(std::move(url));
  // The wait borrows the request this frame holds: a capture that owns it would
  // be destroyed twice by GCC 12's coroutines (the awaited temporary's copy).
  co_await engine::until([&request] { return request->isDone(); });
  if (!request->succeeded()) {
    logFetchFailure(*request);
    co_return;
  }
  if (!decodes(picture, request->body(), cacheFile)) co_return;
  ok = true;
  engine::Files::writeTextAtomic(cacheFile, request->body());
}

// Works through the main picture, variant 1 and variant 2. A file already on disk sets its flag
// without being decoded, and a failed fetch does not stop the later stages.
Routine CrossPromoIcon::Temp_atbackend_GetAddPackage() {
  const std::optional<std::string> name = safeCacheName(shared_.tempaddpackage);
  if (!name) co_return;
  const fs::path folder = engine::Files::dataFolder();
  const fs::path mainFile = folder / (*name + ".png");
  const fs::path variant1File = folder / (*name + ".1.png");
  const fs::path variant2File = folder / (*name + ".2.png");
  const std::string variant1Url = downloadUrl(Picture::Variant1);
  const std::string variant2Url = downloadUrl(Picture::Variant2);
  CrossPromoIconStatics& s = shared_;
  bool ok = false;

  // The main picture; once it is there, both variants after it.
  if (engine::Files::exists(mainFile)) {
    s.miconok = true;
    s.checkall = true;
  } else {
    co_await fetchToCache(Picture::Main, s.url, mainFile, ok);
    if (ok) {
      s.miconok = true;
      co_await fetchToCache(Picture::Variant1, variant1Url, variant1File, ok);
      if (ok) {
        s.icon1ok = true;
        co_await fetchToCache(Picture::Variant2, variant2Url, variant2File, ok);
        if (ok) s.icon2ok = true;
        s.checkall = true;
      }
    }
  }

  // Variant 1, and variant 2 after it from the server's top folder.
  if (engine::Files::exists(variant1File)) {
    s.icon1ok = true;
  } else {
    // If the first stage already asked for this address and failed, fetchToCache finds it in
    // fetchedUrls and returns without a second request.
    co_await fetchToCache(Picture::Variant1, variant1Url, variant1File, ok);
    if (ok) {
      s.icon1ok = true;
      // This address lacks the "moreadicons/" folder and so counts as a different one: if the
      // request fails, the last stage can still try variant2Url.
      co_await fetchToCache(Picture::Variant2, iconBaseAddress() + *name + ".2.png", variant2File, ok);
      if (ok) s.icon2ok = true;
      s.checkall = true;
    }
  }

  // Variant 2.
  if (engine::Files::exists(variant2File)) {
    s.icon2ok = true;
    s.checkall = true;
    co_return;
  }
  co_await fetchToCache(Picture::Variant2, variant2Url, variant2File, ok);
  if (ok) s.icon2ok = true;
  // Set even after a failed fetch, because it means that the attempts are over; the three picture
  // flags say what was obtained. Without it update would go on waiting.
  s.checkall = true;
}

// Each way out without a picture deactivates the object, so no empty icon stays on screen.
Routine CrossPromoIcon::obtainAndShow(Picture picture) {
  const std::optional<fs::path> file = cacheFile(picture);
  if (!file || shared_.bad[static_cast<int>(picture)]) {
    object().setActive(false);
    co_return;
  }
  std::string bytes;
  bool fromCache = false;
  if (engine::Files::exists(*file)) {
    // Capped as a download is; a cached file that is too large or not a regular
    // file is fetched again, and the download replaces it.
    std::string error;
    if (std::optional<std::string> text =
            engine::Files::readFile(*file, engine::WebOptions{}.maxBodyBytes, "cached icon", &error)) {
      bytes = std::move(*text);
      fromCache = true;
    } else {
      engine::Log::warning("Cross-promotion icon: " + printable(error));
    }
  }
  if (!fromCache) {
    std::string url = downloadUrl(picture);
    // Fetched once already this run and still not cached: it failed, or was not
    // a picture; asking again would only repeat that.
    if (!fetchAllowed(url) || !shared_.fetchedUrls.insert(url).second) {
      object().setActive(false);
      co_return;
    }
    const std::shared_ptr<engine::WebRequest> request = engine::WebSystem::get().get(std::move(url));
    co_await engine::until([&request] { return request->isDone(); });  // by reference: see fetchToCache
    if (!request->succeeded()) {
      logFetchFailure(*request);
      object().setActive(false);
      co_return;
    }
    bytes = request->body();
  }

  PngDecodeResult decoded = decodePng({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (!decoded.image) {
    engine::Log::warning("Cross-promotion icon: unreadable picture " + printable(file->filename().string()) +
                         ": " + decoded.error + "; not used again this run");
    shared_.bad[static_cast<int>(picture)] = true;
    // Removed so that a later launch downloads it again.
    std::error_code ignored;
    if (fromCache) fs::remove(*file, ignored);
    object().setActive(false);
    co_return;
  }
  // Written only after decoding, so an unreadable download never reaches the disk, where
  // Temp_atbackend_GetAddPackage would take the file's mere existence for a usable picture.
  if (!fromCache) engine::Files::writeTextAtomic(*file, bytes);

  auto texture = std::make_shared<IconTexture>();
  // The cache path also serves as the key in the texture library, so different pictures don't
  // replace each other there.
  texture->name = file->string();
  texture->width = decoded.image->width;
  texture->height = decoded.image->height;
  texture->rgba = std::move(decoded.image->rgba);
  auto sprite = std::make_shared<IconSprite>();
  sprite->rect = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
  sprite->pivot = {0.5f, 0.5f};
  sprite->pixelsPerUnit = kPixelsPerUnit;
  // Moved last because rect is computed from the texture above.
  sprite->texture = std::move(texture);
  show(sprite);
}

// The first component found takes the picture: mesh, then image, then sprite renderer. start
// disabled the last two, so they are enabled again here.
void CrossPromoIcon::show(const std::shared_ptr<const IconSprite>& sprite) {
  if (auto* mesh = object().getComponent<IconMesh>()) {
    mesh->mesh = quadmesh;
    mesh->mainTexture = sprite->texture;
    mesh->shader = std::string(kSpriteShader);
  } else if (auto* image = object().getComponent<engine::Image>()) {
    image->setEnabled(true);
    tempaddsprite = sprite;
    // The widget UI draws the sprite by name from the engine's texture library.
    engine::TextureLibrary::of(object().scene().engine())
        .put(sprite->texture->name, toEngineTexture(*sprite->texture));
    image->sprite = sprite->texture->name;
  } else if (auto* renderer = object().getComponent<SpriteRenderer>()) {
    renderer->enabled = true;
    tempaddsprite = sprite;
    renderer->sprite = sprite;
    renderer->shader = std::string(kSpriteShader);
  }
}

void CrossPromoIcon::fade(bool toBlack, float speed) {
  auto* fader = object().getComponent<ScreenFader>();
  // Without a fader only the effect is skipped; the sequences keep their waits and so their
  // timing.
  if (!fader) return;
  if (toBlack) {
    fader->FadeToBlack(speed);
  } else {
    fader->FadeToClear(speed);
  }
}

Routine CrossPromoIcon::GetAddPackage() { co_await obtainAndShow(Picture::Main); }

// Begins the loop: main picture 4 s, dark 1.5 s, variant 1 for 2.5 s, dark 1.5 s, variant 2 for
// 2.5 s, so 12 s a turn plus loading. Each part starts the next and ends instead of awaiting it,
// so suspended routines don't pile up turn after turn.
Routine CrossPromoIcon::GetAddPackage0() {
  co_await obtainAndShow(Picture::Main);
  co_await WaitForRealSeconds(4.0f);
  fade(true, 0.8f);
  startRoutine(goblack());
}

Routine CrossPromoIcon::goblack() {
  engine::Log::write("gb0");
  // Gives the fade to black time to run before the next part swaps the picture and clears the
  // screen.
  co_await WaitForRealSeconds(1.5f);
  engine::Log::write("gb1");
  startRoutine(GetAddPackage1());
}

Routine CrossPromoIcon::GetAddPackage1() {
  fade(false, 1.5f);
  co_await obtainAndShow(Picture::Variant1);
  co_await WaitForRealSeconds(2.5f);
  fade(true, 0.8f);
  startRoutine(goblack2());
}

Routine CrossPromoIcon::goblack2() {
  co_await WaitForRealSeconds(1.5f);
  startRoutine(GetAddPackage2());
}

Routine CrossPromoIcon::GetAddPackage2() {
  fade(false, 1.5f);
  co_await obtainAndShow(Picture::Variant2);
  co_await WaitForRealSeconds(2.5f);
  // There is no fade to black here, so the main picture replaces variant 2 directly;
  // GetAddPackage0 accordingly begins without a fade to clear.
  startRoutine(GetAddPackage0());
}

// Checks the real clock once a frame, so the wait ends on the first frame at or after the end
// time. A delay of zero or less returns without giving up a frame.
Routine CrossPromoIcon::WaitForRealSeconds(float delay) {
  const double end = engine::Time::realtimeSinceStartup() + static_cast<double>(delay);
  while (engine::Time::realtimeSinceStartup() < end) co_await engine::nextFrame();
}

void CrossPromoIcon::OnMiniaddicon() { engine::UrlOpener::open(shared_.miniicon_url); }

// Offsets count from the position recorded in start, so repeated calls don't add up: with x = 10
// this gives 6 each time and setforth gives 14. Both set z to 0; setoriginalpos brings the
// recorded z back.
void CrossPromoIcon::setback() { transform().setPosition({currentpos.x - 4, currentpos.y, 0}); }

void CrossPromoIcon::setforth() { transform().setPosition({currentpos.x + 4, currentpos.y, 0}); }

// Only records a position with z at 0; the object itself does not move.
void CrossPromoIcon::onmove() { startpos = {currentpos.x, currentpos.y, 0}; }

void CrossPromoIcon::setoriginalpos() { transform().setPosition(currentpos); }

}  // namespace adsdk
