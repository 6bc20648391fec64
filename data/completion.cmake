# SPDX-License-Identifier: MIT
# Writes the bash completion from the options the program itself prints with --help, so that
# it always offers exactly the options the program takes. A value named FILE completes file
# names; an option with a few words for values offers them (the table below, each word held to
# the option's own help, so that the table cannot offer what the program no longer takes); any
# other value (a number, a key script) is left to the user. "--name=value" completes as
# "--name value" does.
# Usage: cmake -DPROGRAM=path/to/pixelwall -DOUT=file -P completion.cmake
# (PROGRAM may be a list: an emulator and its arguments, then the program.)
cmake_policy(SET CMP0057 NEW) # if(IN_LIST) in a script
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

# The options whose values are a few words, and the words.
set(choices "--scaling=sharp integer" "--autopause=on off" "--notices=on off" "--shotkey=F12 none"
            "--pad=none" "--map=arrows")
set(choicecases "")
foreach(entry IN LISTS choices)
  string(REGEX MATCH "^([^=]+)=(.*)$" entry "${entry}")
  set(name "${CMAKE_MATCH_1}")
  set(words "${CMAKE_MATCH_2}")
  # The option's help: from its name to the next option's line.
  string(FIND "${help}" "\n  ${name} " at)
  if(at EQUAL -1 OR NOT name IN_LIST values)
    message(FATAL_ERROR "${PROGRAM} --help has no option ${name} taking a value")
  endif()
  string(SUBSTRING "${help}" ${at} -1 text)
  string(SUBSTRING "${text}" 1 -1 text)
  string(REGEX REPLACE "\n  -.*" "" text "${text}")
  string(REPLACE " " ";" wordlist "${words}")
  foreach(word IN LISTS wordlist)
    if(NOT text MATCHES "[^a-z]${word}[^a-z]")
      message(FATAL_ERROR "the help of ${name} does not name the value ${word}")
    endif()
  endforeach()
  list(REMOVE_ITEM values ${name})
  string(APPEND choicecases "        ${name})
            mapfile -t COMPREPLY < <(compgen -W \"${words}\" -- \"\$cur\") ;;
")
endforeach()
list(JOIN all " " all)
list(JOIN files "|" files)
list(JOIN values "|" values)
if(values STREQUAL "")
  set(values "--") # a pattern no option value follows
endif()
file(WRITE ${OUT} "# bash completion for pixelwall, made from the options of pixelwall --help
_pixelwall() {
    local cur=\"\${COMP_WORDS[COMP_CWORD]}\" prev=\"\${COMP_WORDS[COMP_CWORD-1]}\"
    local lead=\"\" joined=false
    COMPREPLY=()
    # --name=value: bash splits the word at the = (its COMP_WORDBREAKS has it unless a user
    # took it out) into --name, = and the value; otherwise the word is split here, and what
    # is offered keeps its --name= in front.
    if [[ \$cur == = && \$prev == -* ]]; then
        cur=\"\" joined=true
    elif [[ \$prev == = && \$COMP_CWORD -ge 2 && \${COMP_WORDS[COMP_CWORD-2]} == -* ]]; then
        prev=\"\${COMP_WORDS[COMP_CWORD-2]}\" joined=true
    elif [[ \$cur == -*=* ]]; then
        prev=\"\${cur%%=*}\" lead=\"\${cur%%=*}=\" cur=\"\${cur#*=}\" joined=true
    fi
    case \"\$prev\" in
        ${files})
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- \"\$cur\") ;;
${choicecases}        ${values})
            return ;;
        *)
            # A value for an option that takes none: nothing to offer.
            \$joined && return
            mapfile -t COMPREPLY < <(compgen -W \"${all}\" -- \"\$cur\")
            return ;;
    esac
    [[ -n \$lead ]] && COMPREPLY=(\"\${COMPREPLY[@]/#/\$lead}\")
    return 0
}
complete -F _pixelwall pixelwall
")
