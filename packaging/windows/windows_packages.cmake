# The zip and the installer of the Windows build (packaging/windows/), and
# their tests; included at the end of the top-level directory, when every
# program has been enrolled. "cmake --build build-windows --target package"
# makes both in the build directory:
#   kolvento-<version>-win64.zip   the tree in a folder of that name
#   kolvento-<version>-win64.exe   its installer (packaging/windows/NSIS.template.in)
get_property(programs GLOBAL PROPERTY KOLVENTO_PROGRAMS)

set(CPACK_GENERATOR ZIP NSIS)
# Both hold every install component: the window's program joins the tools'
# once the build makes it.
set(CPACK_MONOLITHIC_INSTALL ON)
set(CPACK_PACKAGE_NAME kolvento)
set(CPACK_PACKAGE_VENDOR "The Kolvento developers")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Kolvento)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Kolvento)
set(CPACK_STRIP_FILES ON)

# The licence page shows LICENSE with Windows' line ends.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REPLACE "\n" "\r\n" licence "${licence}")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/windows/LICENSE.txt "${licence}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_BINARY_DIR}/packaging/windows/LICENSE.txt)

set(CPACK_NSIS_PACKAGE_NAME Kolvento)
set(CPACK_NSIS_DISPLAY_NAME "Kolvento ${PROJECT_VERSION}")
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_NSIS_MUI_ICON ${KOLVENTO_INSTALLER_ICON})
set(CPACK_NSIS_MUI_UNIICON ${KOLVENTO_INSTALLER_ICON})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The values reach CPack as they are written here: NSIS's "$" and "\" too.
set(CPACK_VERBATIM_VARIABLES ON)
# The window's program, once the build has it, gets an entry in the Start
# menu for every user, which the uninstaller removes.
set(CPACK_NSIS_CREATE_ICONS_EXTRA "")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "")
set(window_programs)
foreach(program IN LISTS programs)
  get_target_property(component ${program} KOLVENTO_COMPONENT)
  if(component STREQUAL "window")
    list(APPEND window_programs ${program}${CMAKE_EXECUTABLE_SUFFIX})
    # The window writes its file in the folder it was started in, and
    # Program Files is not writable: the entry starts it in the Documents of
    # whoever opens it (the shortcut's working directory is $OUTDIR, and
    # Windows expands the variable when the entry is opened).
    string(APPEND CPACK_NSIS_CREATE_ICONS_EXTRA
      "  StrCpy $OUTDIR \"%USERPROFILE%\\Documents\"\n"
      "  CreateShortCut \"$SMPROGRAMS\\Kolvento.lnk\" \"$INSTDIR\\bin\\${program}${CMAKE_EXECUTABLE_SUFFIX}\"\n"
      "  SetOutPath \"$INSTDIR\"\n")
    string(APPEND CPACK_NSIS_DELETE_ICONS_EXTRA "  Delete \"$SMPROGRAMS\\Kolvento.lnk\"\n")
  endif()
endforeach()
list(JOIN window_programs "," window_programs)
# Our template (NSIS.template.in) in place of CPack's: the PATH edited in
# memory, whatever its length; a silent install's /PATH.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
include(CPack)

if(NOT KOLVENTO_BUILD_TESTS)
  return()
endif()

# The tests: one makes both packages (with the programs built), the others
# look at them, and run the tools from them once the build has them. The zip
# is unpacked and its tools run in the tests' Wine prefix; the installer is
# run in a prefix of its own, made by its test, which can wait for everything
# in it to end (the uninstaller returns before it has finished).
set(package_work ${CMAKE_BINARY_DIR}/windows-package-test)
set(package_test ${CMAKE_CURRENT_LIST_DIR}/windows_package_test.sh)
set(package_programs)
foreach(program IN LISTS programs)
  list(APPEND package_programs $<TARGET_FILE_NAME:${program}>)
endforeach()
list(JOIN package_programs "," package_programs)
set(build_cli "")
if(TARGET kolvento-cli)
  set(build_cli $<TARGET_FILE:kolvento-cli>)
endif()
set(package_environment KOLVENTO_CMAKE=${CMAKE_COMMAND} KOLVENTO_CPACK=${CMAKE_CPACK_COMMAND}
  KOLVENTO_WINE=${KOLVENTO_WINE} KOLVENTO_WINESERVER=${KOLVENTO_WINESERVER}
  KOLVENTO_TEST_WINEPREFIX=${KOLVENTO_WINE_PREFIX} KOLVENTO_SOURCE_DIR=${PROJECT_SOURCE_DIR}
  KOLVENTO_BUILD_CLI=${build_cli} KOLVENTO_PROGRAMS=${package_programs} KOLVENTO_WINDOW_PROGRAMS=${window_programs})
add_test(NAME windows_package_build
  COMMAND env ${package_environment} bash ${package_test} build ${CMAKE_BINARY_DIR} ${package_work})
set_tests_properties(windows_package_build PROPERTIES FIXTURES_SETUP kolvento_windows_package TIMEOUT 300)
foreach(step zip installer)
  add_test(NAME windows_package_${step}
    COMMAND env ${package_environment} bash ${package_test} ${step} ${CMAKE_BINARY_DIR} ${package_work})
  set_tests_properties(windows_package_${step} PROPERTIES
    FIXTURES_REQUIRED "kolvento_windows_package;${KOLVENTO_WINE_FIXTURE}" TIMEOUT 300)
endforeach()
set_tests_properties(windows_package_build windows_package_zip windows_package_installer PROPERTIES LABELS package)
