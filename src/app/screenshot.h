#pragma once
#include <string>

#include "platform/screen.h"

namespace pw {

// Writes the screen as a 640 x 480 indexed-colour PNG: each pixel holds its colour index, the
// palette is the game's 16 colours. Returns false with the reason on failure.
bool writepng(const std::string& path, const screen& scr, std::string& error);

} // namespace pw
