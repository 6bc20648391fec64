// SPDX-License-Identifier: MIT
#include "hosts/sdl/canvas.h"

#include <vector>

#include "hosts/sdl/waylandcanvas.h"

namespace pw {

namespace {

// Opens something to draw the window's picture in and brings what was drawn to the display.
// opencanvas tries the window's surface, then openwaylandcanvas, then a renderer with a texture,
// and returns the first that can be used. In both classes here take must have succeeded before
// begin gives out the pixels, and show or showall then ends the drawing. The surface is drawn in
// directly, while the texture's picture lives in a vector and is uploaded from there.
pixelformat packing(const SDL_PixelFormat& f) {
    return pixelformat{f.Rshift, f.Gshift, f.Bshift, f.Rloss, f.Gloss, f.Bloss};
}

// The window's surface: drawn in place, the rectangles sent by SDL_UpdateWindowSurfaceRects.
class surfacecanvas final : public canvas {
  public:
    explicit surfacecanvas(SDL_Window* win) : window(win) {}
    bool take() override {
        // SDL owns the surface and a resize makes the old pointer invalid, so it is fetched afresh
        // here and not freed by this class.
        surface = SDL_GetWindowSurface(window);
        if (!surface) return false;
        w = surface->w;
        h = surface->h;
        return true;
    }
    pixeltarget begin() override {
        // This lock is undone in show or showall, so one of them has to follow each begin.
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        return pixeltarget{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w,
                           surface->h, surface->format->BytesPerPixel};
    }
    void show(const SDL_Rect* rects, int n) override {
        // The unlock comes first and also when n is 0, because begin has locked the surface either
        // way.
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (n > 0) SDL_UpdateWindowSurfaceRects(window, rects, n);
    }
    void showall() override {
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window);
    }
    pixelformat format() const override { return packing(*surface->format); }
    uint32_t colour(uint8_t r, uint8_t g, uint8_t b) const override {
        return SDL_MapRGB(surface->format, r, g, b);
    }
    const char* kind() const override { return "surface"; }

  private:
    SDL_Window* window;
    SDL_Surface* surface = nullptr;
};

// A renderer (OpenGL on Wayland, even in software): the picture is kept in memory at the
// window's size, each changed rectangle goes to the texture alone, and the texture is drawn
// and presented once a frame. Sending the whole window each frame, as SDL's own surface over
// a renderer does, costs a core at scale 2.
class texturecanvas final : public canvas {
  public:
    explicit texturecanvas(SDL_Window* win) : window(win) {}
    ~texturecanvas() override {
        // The texture goes first: destroying a renderer frees its textures too, and the pointer
        // would then dangle.
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
    }
    texturecanvas(const texturecanvas&) = delete;
    texturecanvas& operator=(const texturecanvas&) = delete;

    bool open() {
        // The game keeps its own pace; waiting for the display's refresh too would cost it
        // frames.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        // With no flags SDL may pick a renderer of any kind, the software one included.
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
        return renderer != nullptr;
    }
    bool take() override {
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0)
            return false;
        // At an unchanged size the texture and the picture are kept. A new size replaces both, and
        // the picture starts as zeros, so it has to be drawn whole again.
        if (!texture || ow != w || oh != h) {
            if (texture) SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, ow, oh);
            // w and h still hold the old size here, and the null texture makes the next take try
            // again.
            if (!texture) return false;
            w = ow;
            h = oh;
            pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        }
        return true;
    }
    pixeltarget begin() override {
        return pixeltarget{reinterpret_cast<uint8_t*>(pixels.data()), pitch(), w, h, 4};
    }
    void show(const SDL_Rect* rects, int n) override {
        if (n == 0) return;
        for (int i = 0; i < n; ++i) {
            const SDL_Rect& r = rects[i];
            // The rectangle's first pixel in the vector: with w 640, x 10 and y 2 it is 2 * 640 +
            // 10 = 1290. The pitch of 2560 bytes then leads SDL from row to row.
            const std::size_t at = static_cast<std::size_t>(r.y) * static_cast<std::size_t>(w) +
                                   static_cast<std::size_t>(r.x);
            SDL_UpdateTexture(texture, &r, pixels.data() + at, pitch());
        }
        present();
    }
    void showall() override {
        SDL_UpdateTexture(texture, nullptr, pixels.data(), pitch());
        present();
    }
    // These shifts, the packing in colour and the texture's XRGB8888 have to agree: red 1, green
    // 2, blue 3 gives 0x010203.
    pixelformat format() const override { return pixelformat{16, 8, 0, 0, 0, 0}; }
    uint32_t colour(uint8_t r, uint8_t g, uint8_t b) const override {
        return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
    }
    const char* kind() const override { return "texture"; }

  private:
    int pitch() const { return w * static_cast<int>(sizeof(uint32_t)); }
    void present() {
        // The whole texture is copied even after a small change, since a renderer's back buffer is
        // not kept from one present to the next.
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }

    SDL_Window* window;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> pixels;
};

} // namespace

std::unique_ptr<canvas> opencanvas(SDL_Window* window, std::string& error) {
    auto s = std::make_unique<surfacecanvas>(window);
    if (s->take()) return s;
    // Kept now, because the later attempts can overwrite SDL's error.
    const std::string nosurface = SDL_GetError();
    if (auto wl = openwaylandcanvas(window)) return wl;
    auto t = std::make_unique<texturecanvas>(window);
    if (t->open() && t->take()) return t;
    error = "the window has no surface (" + nosurface + ") and no renderer (" + SDL_GetError() +
            ")";
    return nullptr;
}

} // namespace pw
