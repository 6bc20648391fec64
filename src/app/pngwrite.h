// SPDX-License-Identifier: MIT
#pragma once
#include <cstdio>

#include "platform/screen.h"

namespace pw {

// Writes the screen as a 640 x 480 indexed-colour PNG: each pixel holds its colour index, the
// palette is the game's 16 colours. Returns false if the image could not be encoded.
bool writepng(std::FILE* f, const screen& scr);

} // namespace pw
