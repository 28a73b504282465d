#pragma once

#include <cstdio>
#include <string_view>

namespace kolvento {

// Writes the UTF-8 `text` on `stream`, as fputs would: for the messages the
// frame and the programs print through stdio (help, versions, "program:
// error" lines). On a Windows console the text is handed over as Unicode,
// so that every character shows whatever the console's code page; to a file
// or a pipe, and on POSIX, the bytes go as they are. False when the write
// failed.
bool WriteText(std::FILE* stream, std::string_view text);

}  // namespace kolvento
