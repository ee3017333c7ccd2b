// Shared parts of the cross-promotion icon tests: an icon server on 127.0.0.1
// that records what it is asked for, PNG fixtures written with libpng, and the
// five icon classes' statics put back to their start values.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "adsdk/mini_ad_icon_scripts.h"
#include "engine/base/files.h"
#include "engine/render/png_util.h"

namespace adsdk::test {

// Serves fixed bodies by path; everything else is a 404. Thread-safe, since
// the server answers on its own thread while the test reads the record.
class IconServer {
 public:
  IconServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(req.path);
      if (auto it = bodies_.find(req.path); it != bodies_.end()) {
        res.set_content(it->second, "image/png");
      } else {
        res.status = 404;
        res.set_content("not here", "text/plain");
      }
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~IconServer() {
    server_.stop();
    thread_.join();
  }
  IconServer(const IconServer&) = delete;
  IconServer& operator=(const IconServer&) = delete;

  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return root() + path; }

  void serve(const std::string& path, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    bodies_[path] = std::move(body);
  }
  void drop(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    bodies_.erase(path);
  }
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> bodies_;
  std::vector<std::string> requests_;
};

// The bytes of a width x height PNG of one colour, written by libpng.
inline std::string pngBytes(const std::filesystem::path& scratch, int width, int height, uint8_t r, uint8_t g,
                            uint8_t b) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
  const std::filesystem::path file = scratch / "fixture.png";
  EXPECT_TRUE(engine::writePng(file.string(), width, height, rgb));
  std::optional<std::string> bytes = engine::Files::readText(file);
  std::filesystem::remove(file);
  return bytes.value_or(std::string());
}

// A fresh process starts the icon classes like this.
inline void resetIconStatics() {
  MiniADdIcon_script::statics = {};
  MiniADdIcon2_script::statics = {};
  MiniADdIcon3_script::statics = {};
  MiniADdIcon4_script::statics = {};
  MiniADdIcon5_script::statics = {};
}

}  // namespace adsdk::test
