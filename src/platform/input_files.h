#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"

namespace kolvento {

// The files a program reads, declared before it opens anything for writing,
// so that no output can be one of them in any form: the same path, a link,
// a hard link, a standard stream it inherited (`>> input`), a file inside an
// output directory. One registry for the process, as a process has one set
// of inputs; the rules that consult it sit above the file-system seam, so
// that every implementation of the seam is held to them alike.

// Declares `path` ("-": standard input) as an input. One that does not exist
// yet declares nothing; opening it will fail on its own.
void DeclareInput(FileSystem& file_system, const std::string& path);

// The name of the declared input that is the file `identity` stands for.
std::optional<std::string> InputThatIs(const FileIdentity& identity);

// The name of a declared input that lies anywhere under `directory`: a
// directory that is replaced takes its files with it.
std::optional<std::string> InputUnder(FileSystem& file_system, const std::string& directory);

// Forgets every declared input: for tests that run several programs in one
// process.
void ForgetInputs();

}  // namespace kolvento
