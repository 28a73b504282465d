# KISS FFT for Windows (the spectrograms' FFT), built from Debian's source of
# the libkissfft-dev installed for Linux: the same version and Debian's
# patches, so that both systems compute the same. Debian packages the library
# for Linux alone. scripts/debian_source.sh fetches and unpacks the source
# into the build tree once (adding a deb-src entry to apt's sources where
# there is none). Its target has the name that Debian's CMake configuration
# gives on Linux (kissfft::kissfft-float); it is compiled with its own
# warnings, not with ours, which are errors under KOLVENTO_WERROR.
set(KOLVENTO_KISSFFT_SOURCE "" CACHE PATH "Debian's KISS FFT source, unpacked (empty: fetched into the build tree)")
if(NOT KOLVENTO_KISSFFT_SOURCE)
  execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/debian_source.sh libkissfft-dev ${CMAKE_BINARY_DIR}/debian-sources
    OUTPUT_VARIABLE fetched OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "KISS FFT's Debian source could not be fetched (scripts/debian_source.sh libkissfft-dev)")
  endif()
  set(KOLVENTO_KISSFFT_SOURCE ${fetched} CACHE PATH "Debian's KISS FFT source, unpacked" FORCE)
endif()
if(NOT EXISTS ${KOLVENTO_KISSFFT_SOURCE}/kiss_fftr.c)
  message(FATAL_ERROR "${KOLVENTO_KISSFFT_SOURCE} holds no KISS FFT source")
endif()

set(KISSFFT_DATATYPE float CACHE STRING "" FORCE)
set(KISSFFT_STATIC ON CACHE BOOL "" FORCE)
foreach(option KISSFFT_OPENMP KISSFFT_PKGCONFIG KISSFFT_TEST KISSFFT_TOOLS KISSFFT_USE_ALLOCA)
  set(${option} OFF CACHE BOOL "" FORCE)
endforeach()
get_directory_property(kolvento_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${KOLVENTO_KISSFFT_SOURCE} ${CMAKE_BINARY_DIR}/kissfft EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${kolvento_compile_options}")
# Its own warnings are KISS FFT's to mend, not ours.
target_compile_options(kissfft PRIVATE -w)
