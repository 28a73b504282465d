# Builds for 64-bit Windows with Debian's mingw-w64 cross compiler (the POSIX
# threads variant: std::thread and std::mutex need it), and runs what it built
# under Wine:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers for Windows come from the cross compiler's own tree
# alone: Debian's /usr/include and /usr/lib are Linux's. The header-only
# libraries are given to the build one folder at a time
# (cmake/windows/debian_headers.cmake).
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and the threads library linked in, so that each
# program is one .exe with no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests and test discovery run the .exe files under Wine, in a prefix of the
# build tree's own (made and kept running by the tests' wine_server fixture,
# cmake/windows/wine.cmake); Wine's own debug lines are off. Debian's wine64
# is not on the PATH.
set(KOLVENTO_WINE /usr/lib/wine/wine64)
set(KOLVENTO_WINESERVER /usr/lib/wine/wineserver)
set(KOLVENTO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(KOLVENTO_WINE_ENVIRONMENT WINEPREFIX=${KOLVENTO_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env ${KOLVENTO_WINE_ENVIRONMENT} ${KOLVENTO_WINE})
