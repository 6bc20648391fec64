// SPDX-License-Identifier: MIT
#include "hosts/sdl/waylandtarget.h"

#ifdef PIXELWALL_HAVE_WAYLAND
#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>
#endif

namespace pw {

#ifdef PIXELWALL_HAVE_WAYLAND

namespace {

// Shows a Wayland window's picture through shared-memory buffers attached to SDL's own surface.
// The presenter draws into pixels by way of open; show hands the changed rectangles to send, which
// notes them against the buffers, picks one that the compositor has released, copies in what it
// lacks and commits it. With none free the frame is owed, and catchup tries again.
// openwaylandtarget gives out a target only after bind has found wl_shm and take has sized the
// picture.
bool waylandinfo(SDL_Window* window, wl_display*& display, wl_surface*& surface) {
    SDL_SysWMinfo info;
    // SDL reads this version to know which layout of info the caller was built with, so it is set
    // before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    display = info.info.wl.display;
    surface = info.info.wl.surface;
    return display && surface;
}

class waylandtarget final : public windowtarget {
  public:
    waylandtarget(wl_display* d, wl_surface* s) : display(d), surface(s) {}
    // What was made on the queue goes before the queue itself. display and surface belong to SDL
    // and are left alone.
    ~waylandtarget() override {
        dropbuffers();
        if (shm) wl_shm_destroy(shm);
        if (registry) wl_registry_destroy(registry);
        if (queue) wl_event_queue_destroy(queue);
    }
    waylandtarget(const waylandtarget&) = delete;
    waylandtarget& operator=(const waylandtarget&) = delete;

    // wl_shm, bound on a queue of our own so that SDL's dispatching never sees its events,
    // nor ours SDL's.
    bool bind() {
        queue = wl_display_create_queue(display);
        if (!queue) return false;
        // The registry made through the wrapper starts out on our queue, so none of its events can
        // slip onto SDL's in between. What is made from it inherits the queue in turn: wl_shm, the
        // pools and their buffers.
        auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        if (!wrapped) return false;
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
        registry = wl_display_get_registry(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        if (!registry) return false;
        static const wl_registry_listener listener{
            [](void* self, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
                auto* c = static_cast<waylandtarget*>(self);
                if (std::string_view(interface) == wl_shm_interface.name && !c->shm)
                    c->shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        // The roundtrip runs the listener for the globals the compositor has announced, so a shm
        // still null here means that it offers none.
        return wl_display_roundtrip_queue(display, queue) >= 0 && shm;
    }

    bool take(SDL_Window* window) override {
        int pw = 0, ph = 0;
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
        if (pw <= 0 || ph <= 0) {
            SDL_SetError("the window has no size yet");
            return false;
        }
        // Buffers fit one size only. A new size drops them, and send makes others when it needs
        // them; at the same size they are kept.
        if (pw != w || ph != h) {
            dropbuffers();
            w = pw;
            h = ph;
            pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        }
        // Whatever a buffer held, the presenter draws the whole picture next.
        for (buffer& b : buffers) b.whole = true;
        return true;
    }
    int width() const override { return w; }
    int height() const override { return h; }
    pixeltarget open() override {
        return pixeltarget{reinterpret_cast<uint8_t*>(pixels.data()), stride(), w, h};
    }
    void show(std::span<const rect> drawn) override { send(drawn); }
    void catchup() override {
        // No new rectangles: send only retries with what the buffers have already noted as
        // missing.
        if (owed) send({});
    }
    pixelformat format() const override { return pixelformat{}; } // XRGB8888, as wl_shm's

  private:
    // A buffer the compositor may be reading until it releases it; what of the picture it
    // has not got yet: the rectangles drawn since it was last sent, or all of it.
    struct buffer {
        wl_buffer* handle = nullptr;
        uint8_t* data = nullptr;
        std::size_t bytes = 0;
        // Set when the buffer is committed and cleared by the release listener; send writes into
        // no buffer while it is set.
        bool busy = false;
        // A new buffer holds nothing of the picture, so it starts out true. While it is set, no
        // rectangles are added to behind.
        bool whole = true;
        std::vector<rect> behind;
    };
    // More than this many rectangles behind, and the buffer takes the whole picture.
    static constexpr std::size_t maxbehind = 128;
    static constexpr std::size_t maxbuffers = 3;

    int stride() const { return w * static_cast<int>(sizeof(uint32_t)); }

    void dropbuffers() {
        for (buffer& b : buffers) {
            if (b.handle) wl_buffer_destroy(b.handle);
            if (b.data) munmap(b.data, b.bytes);
        }
        buffers.clear();
    }

    buffer* makebuffer() {
        const std::size_t bytes = static_cast<std::size_t>(stride()) * static_cast<std::size_t>(h);
        const int fd = memfd_create("pixelwall", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        buffer b;
        if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
            void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (m != MAP_FAILED) {
                b.data = static_cast<uint8_t*>(m);
                b.bytes = bytes;
                wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
                b.handle =
                    wl_shm_pool_create_buffer(pool, 0, w, h, stride(), WL_SHM_FORMAT_XRGB8888);
                wl_shm_pool_destroy(pool);
            }
        }
        // The mapping and the compositor's own descriptor keep the memory alive, so ours can go
        // whether or not the buffer was made.
        close(fd);
        if (!b.handle) {
            if (b.data) munmap(b.data, b.bytes);
            return nullptr;
        }
        // send keeps behind within maxbehind, so noting rectangles never has to allocate after
        // this.
        b.behind.reserve(maxbehind);
        buffers.push_back(std::move(b));
        return &buffers.back();
    }

    // The listener is given the buffer's address, so this must wait until the buffer has its final
    // place in the vector.
    void listen(buffer& b) {
        static const wl_buffer_listener released{
            [](void* self, wl_buffer*) { static_cast<buffer*>(self)->busy = false; }};
        wl_buffer_add_listener(b.handle, &released, &b);
    }

    void send(std::span<const rect> rects) {
        // The releases that SDL's reading of the connection has queued for us.
        wl_display_dispatch_queue_pending(display, queue);
        for (buffer& b : buffers) {
            // Busy buffers are noted too, as they miss this frame as well. With 120 rectangles
            // behind and 10 new ones, 130 is over 128: the list is emptied and the buffer marked
            // for a full copy.
            if (b.behind.size() + rects.size() > maxbehind) {
                b.whole = true;
                b.behind.clear();
            } else if (!b.whole) {
                b.behind.insert(b.behind.end(), rects.begin(), rects.end());
            }
        }
        buffer* free = nullptr;
        for (buffer& b : buffers)
            if (!b.busy) {
                free = &b;
                break;
            }
        if (!free && buffers.size() < maxbuffers) {
            // The buffers' listeners point into the vector: it never grows past its reserve.
            buffers.reserve(maxbuffers);
            // Made after the loop that notes rectangles, the new buffer has none of them, but it
            // starts whole and so gets the full picture.
            free = makebuffer();
            if (free) listen(*free);
        }
        // None free: the compositor is behind; this frame's rectangles wait in every buffer.
        if (!free) {
            owed = true;
            return;
        }
        const auto* from = reinterpret_cast<const uint8_t*>(pixels.data());
        if (free->whole) {
            // pixels and the buffer have the same size and stride, so one copy does for all rows.
            std::memcpy(free->data, from, free->bytes);
            wl_surface_attach(surface, free->handle, 0, 0);
            wl_surface_damage(surface, 0, 0, w, h);
        } else {
            wl_surface_attach(surface, free->handle, 0, 0);
            for (const rect& r : free->behind) {
                for (int y = r.y; y < r.y + r.h; ++y) {
                    // Byte offset of the row's first pixel: at w 640 the stride is 2560, so x 10,
                    // y 2 gives 2 * 2560 + 10 * 4 = 5160.
                    const std::size_t at =
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(stride()) +
                        static_cast<std::size_t>(r.x) * 4;
                    std::memcpy(free->data + at, from + at, static_cast<std::size_t>(r.w) * 4);
                }
                // behind may also hold rectangles already shown from another buffer, so the damage
                // can cover more than the newest frame's.
                wl_surface_damage(surface, r.x, r.y, r.w, r.h);
            }
        }
        // Attachment and damage take effect together at the commit; the flush sends them now
        // instead of with SDL's next write.
        wl_surface_commit(surface);
        wl_display_flush(display);
        owed = false;
        free->busy = true;
        // Only this buffer is up to date now; the others keep their lists until their own turn.
        free->whole = false;
        free->behind.clear();
    }

    wl_display* display;
    wl_surface* surface;
    wl_event_queue* queue = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    std::vector<buffer> buffers;
    // The picture itself, row after row without gaps. The buffers are copies, so a frame that
    // found none free is not lost.
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    bool owed = false; // rectangles drawn that no buffer sent has yet
};

} // namespace

std::unique_ptr<windowtarget> openwaylandtarget(SDL_Window* window) {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    if (!waylandinfo(window, display, surface)) return nullptr;
    auto c = std::make_unique<waylandtarget>(display, surface);
    // On failure the destructor of c undoes whatever bind had made.
    if (!c->bind() || !c->take(window)) return nullptr;
    return c;
}

bool waylandlost(SDL_Window* window) {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    // No window, or one that is not on Wayland, counts as not lost.
    return window && waylandinfo(window, display, surface) && wl_display_get_error(display) != 0;
}

#else

std::unique_ptr<windowtarget> openwaylandtarget(SDL_Window*) {
    return nullptr;
}
bool waylandlost(SDL_Window*) {
    return false;
}

#endif

} // namespace pw
