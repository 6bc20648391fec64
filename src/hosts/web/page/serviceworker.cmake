# SPDX-License-Identifier: MIT
# Writes the site's service worker: the list of the site's files with their SHA-256 (the worker
# takes a file from the browser's cache only when it is this build's), and a cache name made of
# the version and a hash of every file, so that any new build is a new cache.
# cmake -DSITE=DIR -DIN=sw.js.in -DOUT=DIR/sw.js -DVERSION=X -P serviceworker.cmake
file(GLOB_RECURSE found RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM found sw.js)
list(SORT found)
set(files "")
set(sums "")
foreach(f IN LISTS found)
  file(SHA256 "${SITE}/${f}" sum)
  string(APPEND sums "${f} ${sum}\n")
  if(files)
    string(APPEND files ",\n  ")
  endif()
  string(APPEND files "['${f}', '${sum}']")
endforeach()
string(SHA256 all "${sums}")
string(SUBSTRING "${all}" 0 12 all)
set(CACHENAME "pixelwall-${VERSION}-${all}")
set(FILES "${files}")
configure_file("${IN}" "${OUT}" @ONLY)
