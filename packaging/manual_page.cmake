# Writes a program's manual page, gzipped, from its own --help, so that the page never drifts
# from the program, and from the sections of INCLUDE (help2man's include file: what the help
# does not say, such as the commands' options, exit codes, files and examples). help2man writes
# the page; its English section names become Spanish.
#   cmake -DHELP2MAN=... -DPROGRAM=... -DNAME=... -DSUMMARY=... -DVERSION=... -DINCLUDE=...
#         -DOUTPUT=... -P
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
          ${HELP2MAN} --locale=C.UTF-8 --no-info --no-discard-stderr --version-string=${VERSION}
          --name=${SUMMARY} --section=1 --source=${NAME}\ ${VERSION} --include=${INCLUDE}
          ${PROGRAM}
  OUTPUT_VARIABLE page
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR page STREQUAL "")
  message(FATAL_ERROR "help2man no pudo leer la ayuda de ${PROGRAM}")
endif()
# The program's own path as the build saw it is no part of the page.
get_filename_component(folder ${PROGRAM} DIRECTORY)
string(REPLACE "${folder}/" "" page "${page}")
string(REGEX REPLACE "\\\\fI\\\\,([^\n]*)\\\\/\\\\fP" "\\\\fI\\1\\\\fP" page "${page}")
foreach(section "NAME;NOMBRE" "SYNOPSIS;SINOPSIS" "DESCRIPTION;DESCRIPCIÓN" "OPTIONS;OPCIONES"
                "SEE ALSO;VÉASE TAMBIÉN" "AUTHOR;AUTOR" "REPORTING BUGS;ERRORES")
  list(GET section 0 english)
  list(GET section 1 spanish)
  string(REPLACE ".SH ${english}\n" ".SH ${spanish}\n" page "${page}")
  string(REPLACE ".SH \"${english}\"\n" ".SH \"${spanish}\"\n" page "${page}")
endforeach()
# The date of the page is the build's (SOURCE_DATE_EPOCH when set, for a reproducible
# package); the manual's name is Spanish too.
string(TIMESTAMP date "%Y-%m-%d" UTC)
string(REGEX REPLACE "\n\\.TH ([^ ]+) \"1\" \"[^\"]*\" (\"[^\"]*\") \"[^\"]*\""
       "\n.TH \\1 \"1\" \"${date}\" \\2 \"Órdenes de usuario\"" page "${page}")
get_filename_component(plain ${OUTPUT} NAME_WLE)
get_filename_component(outdir ${OUTPUT} DIRECTORY)
file(WRITE ${outdir}/${plain} "${page}")
execute_process(COMMAND gzip -9nf ${outdir}/${plain} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip no pudo comprimir ${outdir}/${plain}")
endif()
