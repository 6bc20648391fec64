# SPDX-License-Identifier: MIT
# Writes the bash completion from the options the program itself prints with --help, so that
# it always offers exactly the options the program takes. A value named FILE completes file
# names; any other value (a number, a key script) is left to the user.
# Usage: cmake -DPROGRAM=path/to/pixelwall -DOUT=file -P completion.cmake
# (PROGRAM may be a list: an emulator and its arguments, then the program.)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()
# An option's line: "  --name VALUE  help" or, with a short form, "  -n, --name VALUE  help".
string(REGEX MATCHALL "\n  (-[a-zA-Z], )?--[a-z0-9-]+( [A-Z]+)?" heads "${help}")
set(all "")
set(files "")
set(values "")
foreach(line IN LISTS heads)
  string(REGEX REPLACE "^\n  " "" line "${line}")
  set(names "")
  if(line MATCHES "^(-[a-zA-Z]), (.*)$")
    set(names ${CMAKE_MATCH_1})
    set(line "${CMAKE_MATCH_2}")
  endif()
  string(REGEX MATCH "^([^ ]+) ?(.*)$" line "${line}")
  set(name "${CMAKE_MATCH_1}")
  set(value "${CMAKE_MATCH_2}")
  list(APPEND names ${name})
  list(APPEND all ${names})
  if(value STREQUAL "FILE")
    list(APPEND files ${names})
  elseif(NOT value STREQUAL "")
    list(APPEND values ${names})
  endif()
endforeach()
if(NOT all OR NOT files)
  message(FATAL_ERROR "no options found in the output of ${PROGRAM} --help")
endif()
list(JOIN all " " all)
list(JOIN files "|" files)
list(JOIN values "|" values)
if(values STREQUAL "")
  set(values "--") # a pattern no option value follows
endif()
file(WRITE ${OUT} "# bash completion for pixelwall, made from the options of pixelwall --help
_pixelwall() {
    local cur=\"\${COMP_WORDS[COMP_CWORD]}\" prev=\"\${COMP_WORDS[COMP_CWORD-1]}\"
    COMPREPLY=()
    case \"\$prev\" in
        ${files})
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- \"\$cur\")
            return ;;
        ${values})
            return ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W \"${all}\" -- \"\$cur\")
}
complete -F _pixelwall pixelwall
")
