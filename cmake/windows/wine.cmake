# The Wine that runs the Windows build's tests (CMAKE_CROSSCOMPILING_EMULATOR,
# set in cmake/mingw-w64-x86_64.cmake): a prefix of the build tree's own,
# made once when CTest first starts (wine_prefix.cmake.in: before the tests
# are listed, which already runs them under Wine), and one wine server kept
# running for all the tests by the fixture "wine" (KOLVENTO_WINE_FIXTURE),
# which every test under Wine requires, and stopped after the last.
if(NOT DEFINED KOLVENTO_WINE_PREFIX)
  message(FATAL_ERROR "Build for Windows with -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake")
endif()
string(JOIN " " KOLVENTO_WINE_ENVIRONMENT_LINE ${KOLVENTO_WINE_ENVIRONMENT})
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine_prefix.cmake.in ${CMAKE_BINARY_DIR}/wine_prefix.cmake @ONLY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/wine_prefix.cmake)

set(KOLVENTO_WINE_FIXTURE wine)
set(wine_server ${CMAKE_CURRENT_LIST_DIR}/wine_server.sh)
add_test(NAME wine_server_start COMMAND env ${KOLVENTO_WINE_ENVIRONMENT} bash ${wine_server} start ${KOLVENTO_WINE}
  ${KOLVENTO_WINESERVER})
add_test(NAME wine_server_stop COMMAND env ${KOLVENTO_WINE_ENVIRONMENT} bash ${wine_server} stop ${KOLVENTO_WINE}
  ${KOLVENTO_WINESERVER})
set_tests_properties(wine_server_start PROPERTIES FIXTURES_SETUP ${KOLVENTO_WINE_FIXTURE} LABELS unit TIMEOUT 60)
set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP ${KOLVENTO_WINE_FIXTURE} LABELS unit TIMEOUT 60)
