# SPDX-License-Identifier: MIT
# Makes the game in one file that plays from the disk: the page with its script, the
# worklet's text (handed to the audio worklet as a data: address, since a page from the disk
# may load no other file) and the game's script with its WebAssembly inside.
# cmake -DPAGE=DIR -DGAME=pixelwall.js -DICON=icon.svg -DOUT=pixelwall.html -P bundle.cmake
include("${CMAKE_CURRENT_LIST_DIR}/jsstrip.cmake")
file(READ "${PAGE}/index.html" html)
file(READ "${PAGE}/page.js" pagejs)
jsstrip("${pagejs}" pagejs)
file(READ "${PAGE}/speaker-worklet.js" worklet)
jsstrip("${worklet}" worklet)
file(READ "${GAME}" game)
file(READ "${ICON}" icon)
foreach(part pagejs worklet game)
  string(FIND "${${part}}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${part} holds </script, which would end its script early")
  endif()
endforeach()
# The icon as a data: address: the characters an address cannot hold are escaped.
string(REPLACE "\n" " " icon "${icon}")
string(REPLACE "%" "%25" icon "${icon}")
string(REPLACE "#" "%23" icon "${icon}")
string(REPLACE "<" "%3C" icon "${icon}")
string(REPLACE ">" "%3E" icon "${icon}")
string(REPLACE "\"" "'" icon "${icon}")
# A file from the disk is no installable app: its manifest and the icons beside it are not there.
string(REGEX REPLACE "<link rel=\"(manifest|apple-touch-icon)\"[^>]*>\n" "" html "${html}")
string(REPLACE "href=\"icons/icon.svg\"" "href=\"data:image/svg+xml,${icon}\"" html "${html}")
set(scripts "<script type=\"text/plain\" id=\"worklet\">\n${worklet}</script>\n")
string(APPEND scripts "<script>\n${pagejs}</script>\n<script>\n${game}</script>")
string(FIND "${html}" "<script src=\"page.js\"></script>" at)
if(at EQUAL -1)
  message(FATAL_ERROR "index.html has no <script src=\"page.js\"></script> to replace")
endif()
string(REPLACE "<script src=\"page.js\"></script>" "${scripts}" html "${html}")
file(WRITE "${OUT}" "${html}")
