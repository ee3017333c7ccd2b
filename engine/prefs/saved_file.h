// A small file the player keeps outside the game: in the browser a download
// and a file picker, on the desktop a file of that name in the data folder.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

// Hands `text` to the player as the file `name`. What to tell the player:
// where it went, or why it could not be written.
std::string offerFile(const std::string& name, const std::string& text);

// Asks the player for the file `name`; `done` gets its text, or nothing and
// why. The desktop answers at once; the browser once the player has chosen a
// file (never, if the picker is cancelled). A newer request replaces one
// still open.
using PickedFile = std::function<void(std::optional<std::string> text, const std::string& problem)>;
void pickFile(const std::string& name, PickedFile done);

}  // namespace engine
