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
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" name_roff "${NAME}")
file(WRITE "${OUT}.tmp" ".TH ${title} 1 \"\" \"tamrisk ${VERSION}\" \"User Commands\"
.SH NAME
${name_roff} \\- ${SUMMARY}
.SH DESCRIPTION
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
