# SPDX-License-Identifier: MIT
# The Debian package, made by `cpack -G DEB` from the install rules (scripts/package builds it
# with the program in /usr/games). Its dependencies are found by dpkg-shlibdeps from the
# libraries the program really links, not written here.
set(CPACK_PACKAGE_NAME pixelwall)
set(CPACK_PACKAGE_VENDOR "the pixelwall authors")
set(CPACK_PACKAGE_CONTACT "${PIXELWALL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "faithful port of a DOS brick game")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/pixelwall/pixelwall")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A white paddle, a magenta ball that flies through a wall of six by six
bricks, a second ball bought with points, a laser, a score, and a rising
sweep on the speaker when the wall is cleared. With no options it is the
original DOS game frame for frame; the options add a scaled window,
headless runs, traces, screenshots and demos replayed exactly.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# What is installed without a component: the Python module is a package of its own
# (python3-pixelwall, made by scripts/package-python).
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
include(CPack)
