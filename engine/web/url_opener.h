// Opens a web or store link in the desktop's handler (xdg-open). Only the
// schemes the game links to are passed on: http, https and market (matched
// without regard to case). Anything else, and any URL holding a space or a
// control character, is refused with one log line "URL refused: <reason>".
// xdg-open is found on PATH and started directly with the URL as its one
// argument, never through a shell; its standard streams go to /dev/null and it
// is reaped once it has exited. Main thread only.
//
// A market: link needs a store app to handle it, which a desktop seldom has.
// Where none is registered (`xdg-mime query default x-scheme-handler/market`
// prints nothing, fails or is missing; asked once per process), xdg-open gets
// the store's web page for the same identifier instead:
//   market://details?id=X[&more]  ->  <setting store_web_url>X[&more]
//   market://dev?id=Y[&more]      ->  <setting store_web_dev_url>Y[&more]
// (a fragment is dropped). Any other market: link, one without an id, or a
// missing setting is then refused with a log line, since nothing could open it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The settings holding the store's web pages, each followed directly by the identifier.
inline constexpr std::string_view kStoreWebUrlSetting = "store_web_url";
inline constexpr std::string_view kStoreWebDevUrlSetting = "store_web_dev_url";

class UrlOpener {
 public:
  using Handler = std::function<void(const std::string& url)>;

  // True when the URL was accepted and handed to the handler or to xdg-open.
  static bool open(const std::string& url);

  // With a handler set (headless runs, tests), accepted URLs go to it as given
  // (a market: link stays one) and nothing is started. An empty handler
  // restores xdg-open.
  static void setHandler(Handler handler);

  // What xdg-open is given for an accepted URL: the URL itself, or for a
  // market: link without a desktop handler its web page; nothing when that
  // link has no web page. The refusal's reason goes to `why` when given.
  static std::optional<std::string> desktopUrl(const std::string& url, std::string* why = nullptr);

  // Whether the desktop has a handler for market: links. The answer is kept
  // for the rest of the process; setting a query (tests) forgets it, and an
  // empty one restores xdg-mime.
  using MarketHandlerQuery = std::function<bool()>;
  static void setMarketHandlerQuery(MarketHandlerQuery query);
};

}  // namespace engine
