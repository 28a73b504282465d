#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kolvento {

// A directory of outputs built whole beside the one it replaces, then put in
// its place at once, so that its files always agree with each other (a
// corpus with its manifest). Files are created under path() like any others.
class DirectoryOutput {
 public:
  virtual ~DirectoryOutput() = default;

  // Where the files go while the directory is built.
  virtual const std::string& path() const = 0;
  // Puts the directory at its final name; the directory that was there is
  // removed. A failure leaves the final name as it was.
  virtual Status Publish() = 0;
  // Removes what was built; the final name is left as it was.
  virtual void Discard() = 0;
};

// What an earlier output of the same kind holds, by which an existing
// directory at the final name is known to be one: its index names its
// files.
struct EarlierOutput {
  std::string index_name;                // the file that names the others ("corpus.jsonl")
  std::string index_field;               // the JSON field of an index line that names a file
  std::vector<std::string> other_names;  // files that may be there besides those named
};

struct CreatedDirectory {
  std::unique_ptr<DirectoryOutput> directory;  // null when it cannot be made
  Status status = Status::Ok();
  bool refused = false;  // the final name holds something that is not to be replaced
};

// Starts the directory that will replace `final_path` (one that need not
// exist yet). An existing one is replaced only when it holds exactly an
// earlier output (ExistingDirectoryRefusal); a final name of the temporary
// form, or one that holds a declared input, is refused. The directory is
// built at TemporaryPathFor(final_path), locked against every other run; a
// leftover there of a killed run is emptied and reused, unless it holds an
// input.
CreatedDirectory CreateDirectoryReplacement(FileSystem& file_system, const std::string& final_path,
                                            const EarlierOutput& earlier);

}  // namespace kolvento
