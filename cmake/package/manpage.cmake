# Writes a program's manual page (section 1, gzip -9n) from what its --help prints, so that the
# two cannot differ. Run as
#   cmake -DCOMMAND=program[;args] -DNAME=name -DSUMMARY=text -DVERSION=x.y.z -DOUT=file.1.gz
#         -P manpage.cmake
execute_process(COMMAND ${COMMAND} --help OUTPUT_VARIABLE help RESULT_VARIABLE status
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${NAME} --help failed (${status}): ${errors}")
endif()
# roff: a backslash is \e, a minus sign \-, and a line may not start with a dot or a quote.
function(roff_escape out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# SYNOPSIS: the usage lines the text starts with ("usage: NAME ARGUMENTS", and each following
# line that names the program again), the name in bold.
string(REGEX MATCH "^[Uu]sage: [^\n]*(\n +${NAME} [^\n]*)*" usage "${help}")
if(usage STREQUAL "")
  message(FATAL_ERROR "${NAME} --help does not start with a usage line")
endif()
string(REGEX REPLACE "^[Uu]sage: " "" usage "${usage}")
set(synopsis "")
while(NOT usage STREQUAL "")
  string(REGEX MATCH "^ *([^ \n]+) *([^\n]*)\n?" line "${usage}")
  if(line STREQUAL "")
    break()
  endif()
  string(LENGTH "${line}" length)
  string(SUBSTRING "${usage}" ${length} -1 usage)
  roff_escape(program "${CMAKE_MATCH_1}")
  roff_escape(arguments "${CMAKE_MATCH_2}")
  string(APPEND synopsis ".br\n.B ${program}\n")
  if(NOT arguments STREQUAL "")
    string(APPEND synopsis "${arguments}\n")
  endif()
endwhile()
string(REGEX REPLACE "^\\.br\n" "" synopsis "${synopsis}")

roff_escape(help "${help}")
string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" name_roff "${NAME}")
file(WRITE "${OUT}.tmp" ".TH ${title} 1 \"\" \"tamrisk ${VERSION}\" \"User Commands\"
.SH NAME
${name_roff} \\- ${SUMMARY}
.SH SYNOPSIS
${synopsis}.SH DESCRIPTION
The text below is what
.B ${name_roff} \\-\\-help
prints.
.PP
.nf
${help}.fi
.SH SEE ALSO
The documents in /usr/share/doc/tamrisk.
")
execute_process(COMMAND gzip -9nc "${OUT}.tmp" OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
file(REMOVE "${OUT}.tmp")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${OUT}")
endif()
