/*
 * Turns a failed check into one message and sends it either to stderr before aborting or to the
 * log.
 */
#include "engine/base/assert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/log.h"

namespace engine {
namespace {

std::string describe(const char* condition, const char* what, const char* file, int line) {
  return std::string(file) + ":" + std::to_string(line) + ": " + what + " (" + condition + " failed)";
}

}  // namespace

bool assertionsOn() {
#ifndef NDEBUG
  return true;
#else
  // The static keeps the first answer, so changing BY_ASSERTIONS later in the run has no effect.
  // Just the exact text "1" turns assertions on.
  static const bool on = [] {
    const char* value = std::getenv("BY_ASSERTIONS");
    return value && std::strcmp(value, "1") == 0;
  }();
  return on;
#endif
}

void assertionFailedFatal(const char* condition, const char* what, const char* file, int line) {
  std::fprintf(stderr, "Assertion: %s\n", describe(condition, what, file, line).c_str());
  std::fflush(stderr);
  std::abort();
}

void assertionFailedLogged(const char* condition, const char* what, const char* file, int line) {
  Log::write("Assertion: " + describe(condition, what, file, line));
}

}  // namespace engine
