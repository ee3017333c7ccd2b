/*
 * Keeps the analytics state in one process-wide object and turns events into lines of a file.
 * logEvent stamps an event and either queues it or passes it to write, which appends the line and
 * then calls the listeners. start fixes the key's fingerprint and sends the queue down the same
 * path, so held and live events are treated alike.
 */
#include "engine/analytics/analytics.h"

#include <openssl/evp.h>

#include <cstdio>
#include <deque>
#include <nlohmann/json.hpp>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

constexpr std::size_t kMaxHeldEvents = 1000;
constexpr const char* kFileName = "analytics.jsonl";

struct State {
  bool started = false;
  std::string keyFingerprint;
  std::deque<Analytics::Event> held;  // logged before start
  bool droppedHeld = false;
  std::filesystem::path path;        // empty: the data folder's file
  std::filesystem::path failedPath;  // last path a write failed for, until one succeeds
  std::map<int, Analytics::Listener> listeners;
  int nextHandle = 1;
};

State& state() {
  static State s;
  return s;
}

double clock() {
  Engine* engine = Engine::currentOrNull();
  return engine ? engine->timeState().realtime : 0.0;
}

// The ordered JSON type keeps the fields in the order they are added. Newlines inside strings are
// escaped, so an event can't spill over onto a second line.
std::string line(const Analytics::Event& e) {
  nlohmann::ordered_json j;
  j["time"] = e.time;
  j["event"] = e.event;
  j["key"] = e.key;
  if (!e.parameters.empty()) j["params"] = e.parameters;
  // Game text is not guaranteed UTF-8; a bad byte must not cost the event.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool append(const std::filesystem::path& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  const bool wrote = std::fputs(text.c_str(), f) >= 0 && std::fputc('\n', f) != EOF;
  // Output is buffered, so a full disk may only show up when closing flushes it; the close result
  // therefore counts too.
  const bool closed = std::fclose(f) == 0;
  return wrote && closed;
}

void write(const Analytics::Event& e) {
  State& s = state();
  const std::filesystem::path path = Analytics::outputPath();
  if (append(path, line(e))) {
    s.failedPath.clear();
  } else if (s.failedPath != path) {
    s.failedPath = path;
    Log::warning("Analytics: cannot write " + path.string() + "; events are not being recorded");
  }
  // Iterating over a copy keeps the loop valid if listeners change the map. The contains check
  // skips one removed earlier in this round; one added now waits for the next event.
  const auto listeners = s.listeners;  // a listener may remove itself
  for (const auto& [handle, listener] : listeners)
    if (s.listeners.contains(handle)) listener(e);
}

}  // namespace

std::string Analytics::fingerprint(std::string_view key) {
  if (key.empty()) return "";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length < 4)
    return "?";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Four bytes give eight digits, high half first: 0x1f becomes "1f".
  for (int i = 0; i < 4; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xf];
  }
  return out;
}

void Analytics::start(std::string_view key) {
  State& s = state();
  if (s.started) {
    Log::warning("Analytics: already started; the later start is ignored");
    return;
  }
  s.started = true;
  s.keyFingerprint = fingerprint(key);
  std::deque<Event> held;
  // started is already set and the queue emptied, so an event logged by a listener during this
  // loop is written directly instead of joining the queue being replayed.
  held.swap(s.held);
  for (Event& e : held) {
    e.key = s.keyFingerprint;
    write(e);
  }
}

bool Analytics::started() { return state().started; }

void Analytics::logEvent(std::string_view name, const Parameters& parameters) {
  State& s = state();
  Event e{clock(), std::string(name), s.keyFingerprint, parameters};
  if (s.started) {
    write(e);
    return;
  }
  // At the limit, event 1001 pushes out event 1. The warning comes once, until reset.
  if (s.held.size() == kMaxHeldEvents) {
    s.held.pop_front();
    if (!s.droppedHeld) Log::warning("Analytics: not started; the oldest held events are being dropped");
    s.droppedHeld = true;
  }
  s.held.push_back(std::move(e));
}

void Analytics::setOutputPath(const std::filesystem::path& path) { state().path = path; }

std::filesystem::path Analytics::outputPath() {
  const State& s = state();
  return s.path.empty() ? Files::dataFolder() / kFileName : s.path;
}

int Analytics::addListener(Listener listener) {
  State& s = state();
  const int handle = s.nextHandle++;
  s.listeners.emplace(handle, std::move(listener));
  return handle;
}

void Analytics::removeListener(int handle) { state().listeners.erase(handle); }

void Analytics::reset() { state() = State{}; }

}  // namespace engine
