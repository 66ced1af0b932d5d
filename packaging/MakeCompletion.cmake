# Writes the bash completion of quillon-cli from its --help, so a new option
# or a new value is completed without anyone touching this file. Called at
# build time with PROGRAM and OUTPUT.
#
# An option line of --help reads "  --NAME VALUE   help" or "  --NAME   help".
# VALUE is either a placeholder (N, LIST, NAME, FILE, DIR, ...) or a choice
# "a|b|c". In a choice that mixes cases ("COLUMN|none") the upper-case words
# are placeholders and only the others are offered; a choice of upper-case
# words alone ("S|V|LV|IS") offers them all. FILE completes file names and
# DIR folder names; other placeholders complete nothing.

set(ENV{LC_ALL} C.UTF-8)
execute_process(COMMAND "${PROGRAM}" --help
  OUTPUT_VARIABLE help RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${result}): ${errors}")
endif()

string(REPLACE ";" "," help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(options "")
set(value_cases "")
set(file_options "")
set(dir_options "")
set(free_options "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^  --([a-z0-9-]+)( ([^ ]+))?")
    continue()
  endif()
  set(name "--${CMAKE_MATCH_1}")
  set(value "${CMAKE_MATCH_3}")
  list(APPEND options ${name})
  if(value STREQUAL "")
    continue()
  endif()
  string(REPLACE "|" ";" words "${value}")
  list(LENGTH words count)
  if(count EQUAL 1)
    if(value STREQUAL "FILE")
      list(APPEND file_options ${name})
    elseif(value STREQUAL "DIR")
      list(APPEND dir_options ${name})
    else()
      list(APPEND free_options ${name})
    endif()
    continue()
  endif()
  set(has_lower OFF)
  foreach(word IN LISTS words)
    if(word MATCHES "[a-z]")
      set(has_lower ON)
    endif()
  endforeach()
  set(choices "")
  foreach(word IN LISTS words)
    if(NOT has_lower OR word MATCHES "[a-z]")
      list(APPEND choices ${word})
    endif()
  endforeach()
  list(JOIN choices " " choices)
  string(APPEND value_cases "        ${name}) _quillon_cli_words '${choices}' ;;\n")
endforeach()

if(NOT options MATCHES "--help")
  message(FATAL_ERROR "no options found in the --help of ${PROGRAM}")
endif()

# Every option that takes a value, so that its value is never completed as a
# file name or an option.
macro(case_line variable action)
  if(${variable})
    list(JOIN ${variable} "|" joined)
    string(APPEND value_cases "        ${joined}) ${action} ;;\n")
  endif()
endmacro()
case_line(file_options "_quillon_cli_files -f")
case_line(dir_options "_quillon_cli_files -d")
case_line(free_options ":")
list(JOIN options " " options)

file(WRITE "${OUTPUT}" "# bash completion of quillon-cli, made from its --help when it was built.

_quillon_cli_words()
{
    COMPREPLY=($(compgen -W \"$1\" -- \"$cur\"))
}

# Names with blanks stay whole; folders get their slash.
_quillon_cli_files()
{
    local IFS=$'\\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen \"$1\" -- \"$cur\"))
}

_quillon_cli()
{
    local cur=\${COMP_WORDS[COMP_CWORD]} prev= i
    ((COMP_CWORD > 0)) && prev=\${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    # bash splits --opt=value at the '=': complete the value of --opt.
    if [[ $cur == = ]] && ((COMP_CWORD > 1)); then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=\${COMP_WORDS[COMP_CWORD - 2]}
    else
        for ((i = 1; i < COMP_CWORD; i++)); do
            if [[ \${COMP_WORDS[i]} == -- ]]; then
                _quillon_cli_files -f
                return
            fi
        done
        if [[ $cur == --* || $prev != --* ]]; then
            if [[ $cur == -* ]]; then
                _quillon_cli_words '${options}'
            else
                _quillon_cli_files -f
            fi
            return
        fi
    fi
    case $prev in
${value_cases}        *) _quillon_cli_files -f ;;
    esac
}

complete -F _quillon_cli quillon-cli
")
