#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kolvento {

// How a system spells a path: POSIX separates names with '/' alone; Windows
// takes '\' as well, and "C:" before a path names its drive. The functions
// below take the style of the system the program runs on unless told, so
// that the other system's rules can be tried on either.
enum class PathStyle { kPosix, kWindows };

#ifdef _WIN32
inline constexpr PathStyle kSystemPathStyle = PathStyle::kWindows;
#else
inline constexpr PathStyle kSystemPathStyle = PathStyle::kPosix;
#endif

bool IsPathSeparator(char c, PathStyle style = kSystemPathStyle);

// Where the last name of `path` starts: after its last separator, or after
// the drive of "C:name"; 0 for a bare name.
std::size_t LastNameStart(std::string_view path, PathStyle style = kSystemPathStyle);

// "dir/Rozmowy.XR6" -> "Rozmowy.XR6"; "dir/" -> "" (a directory's own path
// with its separator names no file in it).
std::string_view LastName(std::string_view path, PathStyle style = kSystemPathStyle);

// "dir/Rozmowy.XR6" -> "dir/", with its separator, so that the directory part
// and the last name put together give the path back; "" for a bare name.
std::string_view DirectoryPart(std::string_view path, PathStyle style = kSystemPathStyle);

// `path` without the separators at its end, except those of a root: "corpus/"
// -> "corpus", while "/" and "C:\" stay what they are.
std::string_view WithoutTrailingSeparators(std::string_view path, PathStyle style = kSystemPathStyle);

// `name` in `directory`, joined with '/' (which Windows takes too) unless the
// directory already ends with a separator or is a drive alone ("C:" names the
// drive's current directory, "C:/" its root).
std::string PathInDirectory(std::string_view directory, std::string_view name, PathStyle style = kSystemPathStyle);

// A path as std::filesystem takes it, from the UTF-8 the programs hold their
// paths in, and back. On Windows a narrow string would be taken in the ANSI
// code page, which spells "ąęłńóśźż" otherwise or not at all; on POSIX a
// name is bytes, kept as they are, UTF-8 or not.
std::filesystem::path FilesystemPath(std::string_view utf8);
std::string Utf8Path(const std::filesystem::path& path);

}  // namespace kolvento
