#pragma once

#include <optional>
#include <string>

#include "platform/directory_replacement.h"
#include "platform/file_system.h"

namespace kolvento {

struct DirectoryRefusal {
  Status status;
  bool refused = true;  // a usage error; false for a failure to look
};

// Why the existing directory at `final_path` may not be replaced, or nothing
// when it may (or when nothing is there): it must hold exactly an earlier
// output of the kind `earlier` describes, every file named by its index
// (relatively, or absolutely within this very directory), the index and the
// other names, all regular files; anything else may be the user's. A
// directory that holds a declared input is refused too, whatever else it
// holds.
std::optional<DirectoryRefusal> ExistingDirectoryRefusal(FileSystem& file_system, const std::string& final_path,
                                                         const EarlierOutput& earlier);

}  // namespace kolvento
