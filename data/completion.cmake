# SPDX-License-Identifier: MIT
# Writes the bash completion from the program's own table of options (pixelwall_optionlist
# prints it), so that it offers exactly the options the program takes and the words of their
# values. A value named FILE completes file names; an option with words for its values offers
# them; any other value (a number, a key script) is left to the user. "--name=value" completes
# as "--name value" does.
# Usage: cmake -DLIST=path/to/pixelwall_optionlist -DOUT=file -P completion.cmake
# (LIST may be a list: an emulator and its arguments, then the tool.)
execute_process(COMMAND ${LIST} OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${LIST} failed: ${status}")
endif()
# A line: NAME|ALIAS|VALUE|WORDS|KINDS.
string(REGEX MATCHALL "[^\n]+" rows "${table}")
set(all "")
set(files "")
set(values "")
set(choicecases "")
foreach(row IN LISTS rows)
  if(NOT row MATCHES "^(--[a-z0-9-]+)\\|(-[a-zA-Z])?\\|([A-Z]*)\\|([^|]*)\\|")
    message(FATAL_ERROR "${LIST}: not an option's line: ${row}")
  endif()
  set(names ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  set(value "${CMAKE_MATCH_3}")
  set(words "${CMAKE_MATCH_4}")
  list(APPEND all ${names})
  list(JOIN names "|" pattern)
  if(value STREQUAL "FILE")
    list(APPEND files ${pattern})
  elseif(NOT words STREQUAL "")
    string(APPEND choicecases "        ${pattern})
            mapfile -t COMPREPLY < <(compgen -W \"${words}\" -- \"\$cur\") ;;
")
  elseif(NOT value STREQUAL "")
    list(APPEND values ${pattern})
  endif()
endforeach()
if(NOT all OR NOT files)
  message(FATAL_ERROR "no options found in the output of ${LIST}")
endif()

list(JOIN all " " all)
list(JOIN files "|" files)
list(JOIN values "|" values)
if(values STREQUAL "")
  set(values "--") # a pattern no option value follows
endif()
file(WRITE ${OUT} "# bash completion for pixelwall, made from the options of pixelwall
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
