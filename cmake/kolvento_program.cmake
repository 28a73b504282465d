# kolvento_install_program(TARGET SUMMARY <one line> [MAN_PAGE <page.1.in>]
#                          [MAN_SECTIONS <sections.h2m>] [METAINFO <id.metainfo.xml.in>])
#
# Installs a program and enrols it in what every installed program ships with
# (packaging/CMakeLists.txt makes them once all programs are known):
#   - a manual page: made from the program's --help and --version by help2man
#     at build time, so it follows the options, with the sections that no
#     --help holds (FILES, EXAMPLES) from MAN_SECTIONS, in help2man's include
#     format; or, for a program without --help, configured from the
#     hand-written MAN_PAGE;
#   - for a program with --help, a bash completion read from that help;
#   - a line in the package's description, and SUMMARY as the page's NAME line
#     (lower case, no full stop, as apropos lists it);
#   - for a program with a METAINFO template, its AppStream metadata, with
#     every installed program listed as one it provides.
# An installed binary is stripped (cmake --install --strip, and the package)
# of what strip itself leaves: the compiler's .comment and .note sections.
function(kolvento_install_program target)
  cmake_parse_arguments(ARG "" "SUMMARY;MAN_PAGE;MAN_SECTIONS;METAINFO" "" ${ARGN})
  if(NOT ARG_SUMMARY OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR
      "kolvento_install_program(${target} SUMMARY <one line> [MAN_PAGE <file>] [MAN_SECTIONS <file>] [METAINFO <file>])")
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  set_property(TARGET ${target} PROPERTY KOLVENTO_SUMMARY "${ARG_SUMMARY}")
  foreach(template MAN_PAGE MAN_SECTIONS METAINFO)
    if(ARG_${template})
      get_filename_component(path "${ARG_${template}}" ABSOLUTE)
      set_property(TARGET ${target} PROPERTY KOLVENTO_${template} "${path}")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KOLVENTO_PROGRAMS ${target})
endfunction()
