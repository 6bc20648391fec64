// SPDX-License-Identifier: MIT
// SDL 2.26 looks up a virtual keyboard's keys (wtype, remote desktops, on-screen keyboards:
// keymaps that name no layout) in the layout of the last wl_keyboard.modifiers event. A key
// held when the window first gains focus comes in wl_keyboard.enter, before any modifiers
// event, and is looked up in XKB_LAYOUT_INVALID, which libxkbcommon 1.5 wraps to one past a
// one-layout key's last layout: it reads past the key's layouts, and crashed the game 5 times
// in 16 under sway. SDL leaves no hint or order of events that avoids it, so the program
// itself defines the function, which the dynamic linker then gives SDL: an invalid layout is
// asked as the first, the one a keymap starts in, and everything goes on to libxkbcommon's
// own. The program links no xkbcommon: the types are its plain 32-bit numbers.
#include <dlfcn.h>

#include <cstdint>

namespace {

using lookup = int (*)(void* keymap, uint32_t key, uint32_t layout, uint32_t level,
                       const uint32_t** syms);
constexpr uint32_t invalidlayout = 0xffffffff; // XKB_LAYOUT_INVALID

} // namespace

extern "C" int xkb_keymap_key_get_syms_by_level(void* keymap, uint32_t key, uint32_t layout,
                                                uint32_t level, const uint32_t** syms) {
    static const auto real =
        reinterpret_cast<lookup>(dlsym(RTLD_NEXT, "xkb_keymap_key_get_syms_by_level"));
    if (!real) {
        *syms = nullptr;
        return 0;
    }
    return real(keymap, key, layout == invalidlayout ? 0 : layout, level, syms);
}
