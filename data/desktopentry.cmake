# SPDX-License-Identifier: MIT
# Writes and installs the menu entry when installing, with the program's installed path in
# Exec, so that it names the prefix of this install (`cmake --install --prefix`, cpack's).
# A path with a space or another character the Desktop Entry rules reserve is quoted as they
# say, and its backslashes doubled once more for the file's own string escapes.
# Set before including: PIXELWALL_APP_ID, source, binary (the folders), bindir, datadir.
if(NOT IS_ABSOLUTE "${bindir}")
  set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
endif()
set(program "${bindir}/pixelwall")
string(REPLACE "%" "%%" program "${program}")
if(program MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" program "${program}")
  set(program "\"${program}\"")
  string(REPLACE "\\" "\\\\" program "${program}")
endif()
set(PIXELWALL_PROGRAM "${program}")
configure_file("${source}/${PIXELWALL_APP_ID}.desktop.in" "${binary}/${PIXELWALL_APP_ID}.desktop"
               @ONLY)
file(INSTALL "${binary}/${PIXELWALL_APP_ID}.desktop"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${datadir}/applications")
