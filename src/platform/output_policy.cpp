#include "platform/output_policy.h"

#include <cerrno>

#include "platform/input_files.h"
#include "platform/standard_streams.h"

namespace kolvento {
namespace {

constexpr const char* kStandardOutputName = "(stdout)";

OpenedOutput Refuse(std::string message) {
  OpenedOutput refused;
  refused.status = Status::Error(std::move(message));
  refused.refused = true;
  return refused;
}

// The checks that a descriptor or a device must pass before it is written.
std::optional<OpenedOutput> RefuseWritten(const std::string& name, const FileIdentity& identity,
                                          OutputContent content) {
  if (content == OutputContent::kBinary && identity.terminal) {
    return Refuse(FormatMessage(Tr("%s is a terminal; a binary file is written to a file or a pipe"), name.c_str()));
  }
  if (const auto input = InputThatIs(identity)) {
    return Refuse(FormatMessage(Tr("%s is the same file as the input %s"), name.c_str(), input->c_str()));
  }
  return std::nullopt;
}

OpenedOutput WriteStandardStream(FileSystem& file_system, int fd, const std::string& name, OutputContent content) {
  const IdentifiedFile stream = file_system.IdentifyDescriptor(fd);
  if (stream.status.ok()) {
    if (auto refused = RefuseWritten(name, stream.identity, content)) return std::move(*refused);
  }
  OpenedOutput opened;
  opened.file = file_system.WriteStream(fd, name);
  opened.is_standard_output = fd == kStandardOutput;
  if (opened.is_standard_output) DeclareStandardOutputData();
  return opened;
}

}  // namespace

OpenedOutput OpenOutput(FileSystem& file_system, const std::string& name, OutputContent content) {
  if (name == "-") return WriteStandardStream(file_system, kStandardOutput, kStandardOutputName, content);

  const IdentifiedFile existing = file_system.Identify(name);
  if (existing.status.ok()) {
    // /dev/stdout, /dev/fd/2 and the like: written in place, whatever they are.
    for (const int fd : {kStandardOutput, kStandardError}) {
      const IdentifiedFile stream = file_system.IdentifyDescriptor(fd);
      if (stream.status.ok() && stream.identity.SameFileAs(existing.identity))
        return WriteStandardStream(file_system, fd, name, content);
    }
    if (const auto input = InputThatIs(existing.identity)) {
      return Refuse(FormatMessage(Tr("%s is the same file as the input %s"), name.c_str(), input->c_str()));
    }
    switch (existing.identity.type) {
      case FileType::kRegular:
      case FileType::kSymbolicLink:
        break;
      case FileType::kFifo:
      case FileType::kCharacterDevice: {
        if (auto refused = RefuseWritten(name, existing.identity, content)) return std::move(*refused);
        CreatedFile created = file_system.OpenForWriting(name);
        OpenedOutput opened;
        opened.file = std::move(created.file);
        opened.status = created.status;
        return opened;
      }
      case FileType::kDirectory:
        // Most likely a slip of the name: a failure to create, as on any
        // other name that cannot be created.
        return {nullptr, ErrnoError(N_("cannot create %s"), name, EISDIR)};
      case FileType::kBlockDevice:
      case FileType::kSocket:
      case FileType::kOther:
        return Refuse(
            FormatMessage(Tr("%s is neither a file, a pipe nor a character device, and is not written"), name.c_str()));
    }
  }
  CreatedFile created = file_system.CreateReplacement(name);
  OpenedOutput opened;
  opened.file = std::move(created.file);
  opened.status = created.status;
  opened.refused = created.refused;
  opened.replaces = true;
  return opened;
}

std::optional<Status> StandardOutputIsAnInput(FileSystem& file_system) {
  const IdentifiedFile stream = file_system.IdentifyDescriptor(kStandardOutput);
  if (!stream.status.ok()) return std::nullopt;
  if (const auto input = InputThatIs(stream.identity)) {
    return Status::Error(FormatMessage(Tr("%s is the same file as the input %s"), kStandardOutputName, input->c_str()));
  }
  return std::nullopt;
}

}  // namespace kolvento
