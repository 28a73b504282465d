# Makes a program's manual page from its --help and --version with help2man,
# then compresses it. Run at build time:
#   cmake -DHELP2MAN=... -DGZIP=... -DPROGRAM=<executable> -DSUMMARY=<NAME line>
#         -DINCLUDE=<sections.h2m> -DEPOCH=<date of the page> -DOUTPUT=<page.1>
#         -P help2man_page.cmake
# leaves OUTPUT and OUTPUT.gz.
execute_process(
  COMMAND env LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH=${EPOCH}
          ${HELP2MAN} --locale=C.UTF-8 --no-info --section=1 --name=${SUMMARY} --include=${INCLUDE} --output=${OUTPUT}.help2man
          ${PROGRAM}
  COMMAND_ERROR_IS_FATAL ANY)
file(READ ${OUTPUT}.help2man page)
file(REMOVE ${OUTPUT}.help2man)

# help2man knows a usage line only by the English label "Usage:"; under any
# other (the Polish "Użycie:") it would open the description, run into its
# first sentence. It is the synopsis.
if(NOT page MATCHES "\n\\.SH SYNOPSIS\n" AND page MATCHES "\n\\.SH DESCRIPTION\n[^ \n:]+: ([^\n]+)\n")
  string(REPLACE "${CMAKE_MATCH_0}" "\n.SH SYNOPSIS\n${CMAKE_MATCH_1}\n.SH DESCRIPTION\n" page "${page}")
endif()
# The --help ends with the exit statuses, which help2man leaves as the last
# paragraph of OPTIONS: they are a section of their own, between OPTIONS and
# the sections of the include file.
string(FIND "${page}" "\n.PP\nExit status: " exit_status)
if(exit_status EQUAL -1)
  message(FATAL_ERROR "${PROGRAM}: no paragraph \"Exit status: ...\" in its --help")
endif()
string(REPLACE "\n.PP\nExit status: " "\n.SH \"EXIT STATUS\"\n" page "${page}")

# The help may be in Polish, which groff's English hyphenation would break at
# the wrong places.
string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.nh\n" page "${page}")

file(WRITE ${OUTPUT} "${page}")
execute_process(COMMAND ${GZIP} -9nkf ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
