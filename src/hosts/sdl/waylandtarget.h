// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_video.h>

#include <memory>

#include "hosts/sdl/windowtarget.h"

namespace pw {

// On Wayland, where SDL 2.26 gives a window no surface in software: the picture kept in
// memory, each frame's changed rectangles copied into a shared-memory buffer of the window's
// size, attached to SDL's own Wayland surface and committed with just those rectangles
// damaged, as SDL does with an X server's shared memory. SDL's own way, a renderer's texture
// of the whole window each frame, costs a core at scale 2 on a machine without a GPU.
// nullptr where the window is not on Wayland, or the build has no Wayland library.
std::unique_ptr<windowtarget> openwaylandtarget(SDL_Window* window);

// Whether the window's Wayland connection has broken (the compositor went away): SDL then
// only posts a quit, which must not end the run as if the player had closed the window.
bool waylandlost(SDL_Window* window);

} // namespace pw
