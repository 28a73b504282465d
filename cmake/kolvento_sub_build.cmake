# kolvento_sub_build(NAME BINARY_DIR <dir> [TARGETS <target>...] [BYPRODUCTS <file>...]
#                    [DEPENDS <target>...] CACHE_ARGS -D<var>:<type>=<value>...)
#
# This project once more, configured in BINARY_DIR with other switches (clang
# and libFuzzer, or the tests off), and built as a step of this build (of the
# ALL target), so that a test only runs or looks at what it made: a test that
# builds runs past its time on a busy machine, and the build step reports a
# failed compile as a build does. TARGETS (all when none) are built with
# KOLVENTO_SUB_BUILD_JOBS jobs, through this build's compiler launcher unless
# CACHE_ARGS names another; the sub-build's own build system finds what
# changed, and it makes no sub-build of its own. Sub-builds run one at a time
# (Ninja's console pool), beside this build's other jobs. DEPENDS are built
# first: an object this build compiled is then found in the compiler cache.
include(ExternalProject)

set(KOLVENTO_SUB_BUILD_JOBS 2 CACHE STRING
  "Parallel jobs of a build nested in this one (the fuzzer's, the one with the tests off)")

function(kolvento_sub_build name)
  cmake_parse_arguments(ARG "" "BINARY_DIR" "TARGETS;BYPRODUCTS;DEPENDS;CACHE_ARGS" ${ARGN})
  if(NOT ARG_BINARY_DIR OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kolvento_sub_build(${name} BINARY_DIR <dir> ...): ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(targets)
  foreach(target IN LISTS ARG_TARGETS)
    list(APPEND targets --target ${target})
  endforeach()
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${ARG_BINARY_DIR}
    PREFIX ${CMAKE_BINARY_DIR}/sub-builds/${name}
    CMAKE_CACHE_ARGS
      -DCMAKE_CXX_COMPILER_LAUNCHER:STRING=${CMAKE_CXX_COMPILER_LAUNCHER}
      -DKOLVENTO_SUB_BUILDS:BOOL=OFF
      ${ARG_CACHE_ARGS}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${ARG_BINARY_DIR} ${targets} -j ${KOLVENTO_SUB_BUILD_JOBS}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${ARG_BYPRODUCTS}
    INSTALL_COMMAND ""
    DEPENDS ${ARG_DEPENDS}
    USES_TERMINAL_CONFIGURE ON
    USES_TERMINAL_BUILD ON)
endfunction()
