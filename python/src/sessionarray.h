// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <new>

#include "session.h"

namespace pw::py {

// n games in one block of memory, so that their screens lie a fixed distance apart and one
// strided array can show them all. A session cannot be moved (the game's platform stays where
// it was made), so they are made in place.
class sessionarray {
  public:
    sessionarray(size_t n, const settings& how)
        : mem(static_cast<session*>(::operator new(n * sizeof(session), align))) {
        try {
            for (; made < n; ++made) new (mem + made) session(how);
        } catch (...) {
            destroy();
            throw;
        }
    }
    ~sessionarray() { destroy(); }
    sessionarray(const sessionarray&) = delete;
    sessionarray& operator=(const sessionarray&) = delete;

    size_t size() const { return made; }
    session& operator[](size_t i) { return mem[i]; }
    const session& operator[](size_t i) const { return mem[i]; }
    session* begin() { return mem; }
    session* end() { return mem + made; }
    const session* begin() const { return mem; }
    const session* end() const { return mem + made; }

  private:
    static constexpr std::align_val_t align{alignof(session)};
    void destroy() {
        while (made > 0) mem[--made].~session();
        ::operator delete(mem, align);
        mem = nullptr;
    }
    session* mem;
    size_t made = 0;
};

} // namespace pw::py
