#pragma once

#include <string>

#include "platform/file_system.h"
#include "platform/output_file.h"

namespace kolvento {

// Starts the file that will replace `final_path`: a temporary file beside it,
// TemporaryPathFor(final_path), locked against every other process that
// writes the same name, and renamed over the final name only once it is
// whole (Close()). Nothing at `final_path` changes until then.
//
// Refused (a usage error) or failed, with nothing touched:
// - a final name of the temporary form, which a later run would take for
//   its leftover;
// - a directory, an existing file the user may not write (though the
//   directory would allow the rename), anything but a file or a symbolic
//   link (a device or a pipe renamed over is lost), a link to one of the
//   process's standard streams, a declared input (input_files.h);
// - a second writer of the same name while the first is under way.
// A temporary file left behind by a killed run is taken over, but only when
// it can be nothing else: a regular file with no other name, not an input,
// whose lock is free.
CreatedFile CreateReplacement(FileSystem& file_system, const std::string& final_path);

}  // namespace kolvento
