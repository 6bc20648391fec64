// SPDX-License-Identifier: MIT
#include "hosts/sdl/surfacetarget.h"

namespace pw {

// Draws through SDL's own window surface: take fetches it, open locks it where needed and hands
// out its pixels, show unlocks it and sends the changed rectangles. An open that gave pixels must
// be followed by show.
bool surfacetarget::take(SDL_Window* w) {
    window = w;
    surface = SDL_GetWindowSurface(window);
    return surface != nullptr;
}

pixelformat surfacetarget::format() const {
    const SDL_PixelFormat& f = *surface->format;
    return pixelformat{f.Rshift, f.Gshift, f.Bshift, f.Rloss,
                       f.Gloss,  f.Bloss,  f.Amask,  f.BytesPerPixel};
}

pixeltarget surfacetarget::open() {
    if (!surface) return {};
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    return pixeltarget{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w,
                       surface->h};
}

void surfacetarget::show(std::span<const rect> drawn) {
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    std::size_t n = 0;
    // updates has room for changefinder::maxrects entries, so drawn must not be longer.
    for (const rect& r : drawn) updates[n++] = SDL_Rect{r.x, r.y, r.w, r.h};
    if (n > 0) SDL_UpdateWindowSurfaceRects(window, updates.data(), static_cast<int>(n));
}

} // namespace pw
