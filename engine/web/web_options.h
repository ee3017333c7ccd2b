// Limits that every request of one WebClient obeys. They exist so that a slow
// or hostile server can neither stall a caller for long nor exhaust memory.
#pragma once

#include <cstddef>

namespace engine {

struct WebOptions {
  long connectTimeoutMs = 10000;  // TCP (and TLS) connect, per attempt (ms); 0 = curl's default
  long totalTimeoutMs = 30000;    // whole transfer including redirects (ms); 0 = no limit
  // Larger bodies fail the request (bytes). It bounds file:// reads as well, on
  // purpose: a local file the game asks for is small, and one that is not (a
  // mistake, a device) must not fill memory either.
  std::size_t maxBodyBytes = 4 * 1024 * 1024;
  int maxRedirects = 5;  // followed; one more is an error
};

}  // namespace engine
