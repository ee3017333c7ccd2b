// The two checks every URL gets before it leaves the program: its scheme and
// whether it holds characters no URL we pass on may contain.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The scheme (a letter, then letters, digits, "+", "-" or ".", up to the first
// ':'), lower-cased. nullopt when the text does not start with one, as for a
// plain path "/tmp/a.png" or "-x".
std::optional<std::string> urlScheme(std::string_view url);

// True when the text holds a space, a tab, a line break or any other ASCII
// control character (0x00-0x20, 0x7f).
bool hasSpaceOrControl(std::string_view text);

// Shortens text for a log line or an error: at most maxChars, "..." appended when cut.
std::string clipForLog(std::string_view text, std::size_t maxChars = 24);

}  // namespace engine
