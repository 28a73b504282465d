# What the Windows build needs before the libraries' folders: Debian's
# header-only libraries, and the Windows version the code is written for
# (Windows 10: the locale calls by name, CNG), with windows.h kept to the
# Windows API proper and without its min and max macros. windows.h itself is
# included only by the Windows side's own files (platform/windows_*.cpp,
# l10n/windows_*.cpp): its FormatMessage macro would rename
# kolvento::FormatMessage wherever both are seen.
include(${CMAKE_CURRENT_LIST_DIR}/debian_headers.cmake)
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN)
# The longest name of one file in a directory: 255 on NTFS as on Linux's file
# systems. mingw-w64's limits.h gives it only under _POSIX_, which would also
# make PATH_MAX a POSIX figure instead of Windows' own.
add_compile_definitions(NAME_MAX=255)
# The checked string and memory functions of _FORTIFY_SOURCE (the hardening
# of the top-level CMakeLists.txt) are in GCC's libssp on mingw-w64, linked
# in like the other runtimes.
link_libraries(ssp)
