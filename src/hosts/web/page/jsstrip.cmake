# SPDX-License-Identifier: MIT
# The page's scripts as the browser gets them: without their comment lines, indentation and
# blank lines, a quarter less to download (their sources hold no template strings, whose lines
# this would change). Included for jsstrip(); run alone it strips one file:
# cmake -DIN=page.js -DOUT=site/page.js -P jsstrip.cmake
function(jsstrip text out)
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
  string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
  string(REGEX REPLACE "\n\n+" "\n" text "${text}")
  string(REGEX REPLACE "^\n" "" text "${text}")
  set(${out} "// SPDX-License-Identifier: MIT\n${text}" PARENT_SCOPE)
endfunction()

if(DEFINED IN AND DEFINED OUT)
  file(READ "${IN}" text)
  jsstrip("${text}" text)
  file(WRITE "${OUT}" "${text}")
endif()
