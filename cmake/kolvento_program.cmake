# kolvento_install_program(TARGET SUMMARY <one line> COMPONENT tools|window
#                          [MAN_PAGE <page.1.in>] [MAN_SECTIONS <sections.h2m>]
#                          [METAINFO <id.metainfo.xml.in>])
#
# Installs a program in COMPONENT, one of the two install components, each a
# Debian package of its own (packaging/CMakeLists.txt names them): "tools" for
# the terminal tools and what they read, which must run on a server without
# Qt, fonts or X; "window" for the Qt window and what only the desktop uses.
# The program's manual page, completion and metadata go into the same
# component. Every install() of the project names one of the two.
#
# Enrols the program in what every installed program ships with
# (packaging/CMakeLists.txt makes them once all programs are known):
#   - a manual page: made from the program's --help and --version by help2man
#     at build time, so it follows the options, with the sections that no
#     --help holds (FILES, EXAMPLES) from MAN_SECTIONS, in help2man's include
#     format; or, for a program without --help, configured from the
#     hand-written MAN_PAGE;
#   - for a program with --help, a bash completion read from that help;
#   - a line in its package's description, and SUMMARY as the page's NAME
#     line (lower case, no full stop, as apropos lists it);
#   - for a program with a METAINFO template, its AppStream metadata, with
#     every program of the same component listed as one it provides.
# An installed binary is stripped (cmake --install --strip, and the package)
# of what strip itself leaves: the compiler's .comment and .note sections.
function(kolvento_install_program target)
  cmake_parse_arguments(ARG "" "SUMMARY;COMPONENT;MAN_PAGE;MAN_SECTIONS;METAINFO" "" ${ARGN})
  if(NOT ARG_SUMMARY OR NOT ARG_COMPONENT MATCHES "^(tools|window)$" OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR
      "kolvento_install_program(${target} SUMMARY <one line> COMPONENT tools|window [MAN_PAGE <file>] "
      "[MAN_SECTIONS <file>] [METAINFO <file>])")
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${ARG_COMPONENT})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${ARG_COMPONENT})
  set_property(TARGET ${target} PROPERTY KOLVENTO_SUMMARY "${ARG_SUMMARY}")
  set_property(TARGET ${target} PROPERTY KOLVENTO_COMPONENT ${ARG_COMPONENT})
  foreach(template MAN_PAGE MAN_SECTIONS METAINFO)
    if(ARG_${template})
      get_filename_component(path "${ARG_${template}}" ABSOLUTE)
      set_property(TARGET ${target} PROPERTY KOLVENTO_${template} "${path}")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KOLVENTO_PROGRAMS ${target})
endfunction()
