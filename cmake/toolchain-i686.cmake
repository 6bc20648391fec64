# SPDX-License-Identifier: MIT
# Cross-building for 32-bit x86 (i686) with Debian's cross compiler and the i386 multiarch
# libraries (scripts/setup cross installs both). An x86-64 Linux runs what is built as it is, so
# there is no emulator; on a kernel without 32-bit support, configure with
# -DCMAKE_CROSSCOMPILING_EMULATOR="qemu-i386;-L;/" (scripts/check-cross does).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# Libraries and headers from the multiarch folders of this system, programs from the build
# machine.
set(CMAKE_FIND_ROOT_PATH / /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
