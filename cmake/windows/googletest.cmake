# GoogleTest for Windows, built from Debian's sources (googletest, which
# libgtest-dev depends on): Debian's libraries are Linux's. Its targets have
# the names that find_package(GTest) gives on Linux (GTest::gtest,
# GTest::gtest_main). It is compiled with its
# own warnings, not with ours, which are errors under KOLVENTO_WERROR.
set(KOLVENTO_GOOGLETEST_SOURCE /usr/src/googletest)
if(NOT EXISTS ${KOLVENTO_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "${KOLVENTO_GOOGLETEST_SOURCE} is missing (Debian: googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Windows' own threads, not the POSIX layer's.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)

get_directory_property(kolvento_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${KOLVENTO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${kolvento_compile_options}")
