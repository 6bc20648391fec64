// SPDX-License-Identifier: MIT
#pragma once
#include <cstdio>

#include "hosts/common/palettes.h"
#include "platform/screen.h"

namespace pw {

// Writes the screen as a 640 x 480 indexed-colour PNG: each pixel holds its colour index, the
// PNG's palette is the 16 colours of the one chosen. Returns false if the image could not be
// encoded.
bool writepng(std::FILE* f, const screen& scr, palettekind colours = palettekind::original);

} // namespace pw
