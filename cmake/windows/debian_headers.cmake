# Debian's header-only libraries for the Windows build. Their headers are
# plain C++, but they sit in /usr/include among Linux's own, and Debian's CMake
# configurations point there (toml++'s also at its Linux library). So the
# build gets a folder of links to just those header folders, and CMake
# configurations of our own over it (beside this file), which the
# find_package() calls of the libraries' folders find instead of Debian's.
set(KOLVENTO_DEBIAN_HEADERS ${CMAKE_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${KOLVENTO_DEBIAN_HEADERS})
foreach(folder toml++ nlohmann CLI boost)
  if(NOT IS_DIRECTORY /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing (scripts/lib.sh lists the packages)")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${KOLVENTO_DEBIAN_HEADERS}/${folder} SYMBOLIC)
endforeach()

foreach(package tomlplusplus nlohmann_json CLI11 Boost)
  set(${package}_DIR ${CMAKE_CURRENT_LIST_DIR}/packages CACHE PATH "The ${package} configuration for Windows" FORCE)
endforeach()
