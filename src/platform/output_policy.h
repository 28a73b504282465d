#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/output_file.h"

namespace kolvento {

// What an output holds: a binary file is no use on a screen and garbles the
// terminal, text is fine there.
enum class OutputContent { kBinary, kText };

struct OpenedOutput {
  std::unique_ptr<OutputFile> file;  // null when refused or when it cannot be opened
  Status status = Status::Ok();      // why not, naming the output as the user did
  bool refused = false;              // not a name this program writes: a usage error (exit 2)
  bool replaces = false;             // a new file that takes the name when closed
  bool is_standard_output = false;   // its bytes share descriptor 1 with anything else printed there
};

// The one policy for what an output may be, in every program:
// - "-" is standard output, written as it is;
// - a pipe, a FIFO or a character device (/dev/null) is written directly,
//   as is a name for one of the program's own standard streams;
// - a regular file, or a name that does not exist yet, is replaced: a new
//   file under a temporary name takes the name when it is whole;
// - a terminal is refused for binary content in any form ("-", /dev/tty);
// - an input of the program (DeclareInput) is refused in any form: its
//   path, a link or hard link to it, standard output opened on it;
// - anything else (a directory, a socket, a block device) is refused.
OpenedOutput OpenOutput(FileSystem& file_system, const std::string& name, OutputContent content);

// A refusal when standard output is opened on a declared input (`>> input`):
// whatever the program prints there would land in the file it reads.
std::optional<Status> StandardOutputIsAnInput(FileSystem& file_system);

}  // namespace kolvento
