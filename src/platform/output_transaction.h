#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/directory_replacement.h"
#include "platform/file_system.h"
#include "platform/live_temporaries.h"
#include "platform/output_file.h"
#include "platform/output_policy.h"

namespace kolvento {

// A file of a transaction, as Open() gives it.
struct TransactionFile {
  OutputFile* file = nullptr;  // the transaction's own; null when refused or when it cannot be opened
  Status status = Status::Ok();
  bool refused = false;             // not a name this program writes: a usage error
  bool replaces = false;            // a new file that takes the name at the commit
  bool is_standard_output = false;  // its bytes share standard output with anything else printed there
};

// A directory of a transaction, as OpenDirectory() gives it.
struct TransactionDirectory {
  DirectoryOutput* directory = nullptr;  // the transaction's own; null when refused or when it cannot be made
  Status status = Status::Ok();
  bool refused = false;  // the final name holds something that is not to be replaced: a usage error
};

// How a commit went: every output published, or the first that failed.
struct CommitResult {
  Status status = Status::Ok();
  const OutputFile* file = nullptr;            // the file that failed, if one did
  const DirectoryOutput* directory = nullptr;  // the directory that failed, if one did

  bool ok() const { return status.ok(); }
};

// The outputs of one run of a program, published together or not at all. A
// program declares its inputs, then opens its outputs (files, directories,
// standard output) by the one policy of output_policy.h, writes them, and
// commits them: each file is written out and checked under its temporary
// name first, and only when all are whole do they take their names, with
// the stop signals held back, in the order they were opened, the
// directories last. A failure before the first rename leaves every name as
// it was; a transaction that is not committed is discarded, by its
// destructor or, however the program ends, by the program frame.
class OutputTransaction final : public LiveTemporary {
 public:
  // Starts with no inputs declared: those of an earlier transaction in the
  // same process are forgotten.
  explicit OutputTransaction(FileSystem& file_system);
  OutputTransaction(const OutputTransaction&) = delete;
  OutputTransaction& operator=(const OutputTransaction&) = delete;
  ~OutputTransaction() override;

  FileSystem& file_system() const { return file_system_; }

  // An input ("-": standard input): no output opened after may be it, in any
  // form (input_files.h).
  void DeclareInput(const std::string& path);
  // The refusal when standard output is opened on a declared input
  // (`>> input`): whatever the program prints there would land in its input.
  std::optional<Status> StandardOutputIsAnInput() const;

  // An output named by the user: "-" for standard output, a pipe or a device
  // written as it comes, or a file replaced at the commit (OpenOutput()).
  TransactionFile Open(const std::string& name, OutputContent content);
  // A file `name` inside a directory of this transaction; it goes with the
  // directory if that is left out.
  TransactionFile Open(const DirectoryOutput& directory, const std::string& name, OutputContent content);
  // A directory built whole beside `name`, put in its place at the commit.
  TransactionDirectory OpenDirectory(const std::string& name, const EarlierOutput& earlier);

  // Leaves an output out of the commit: a file's temporary goes now (a
  // stream keeps what it has passed on), a directory's with every file in
  // it; the final names keep what they held.
  void Leave(const OutputFile* file);
  void Leave(const DirectoryOutput* directory);

  // Publishes every output not left out, as above. After a failure the
  // outputs not yet published are discarded.
  CommitResult Commit();
  // Whether an output has taken its name (or a stream passed on its last
  // bytes) in a commit.
  bool Published(const OutputFile* file) const;
  bool Published(const DirectoryOutput* directory) const;
  // Abandons every output not yet published.
  void Discard() override;

 private:
  struct File {
    std::unique_ptr<OutputFile> file;
    const DirectoryOutput* directory = nullptr;  // the one it is inside, if any
    bool done = false;                           // published, or left out
    bool published = false;
  };
  struct Directory {
    std::unique_ptr<DirectoryOutput> directory;
    bool done = false;
    bool published = false;
  };

  TransactionFile Keep(OpenedOutput opened, const DirectoryOutput* directory);
  // Discards everything not done, and ends the transaction.
  void DiscardAll();

  FileSystem& file_system_;
  std::vector<File> files_;
  std::vector<Directory> directories_;
  bool ended_ = false;
};

}  // namespace kolvento
