/*
 * Decides how an output name is written: through a standard stream, in place, or as a replacement
 * file; other names are refused or fail. OpenOutput() takes "-" first, then identifies the name
 * with links followed and compares it with the process's own standard output and error, then the
 * declared inputs, and lastly goes by its type. The first match decides, so the order of these
 * tests matters. Inputs have to be declared before an output is opened for the comparison to find
 * them. In the result a null file means no output, and `refused` tells a usage error from a
 * failure.
 */
#include "platform/output_policy.h"

#include <cerrno>

#include "platform/input_files.h"
#include "platform/replacement.h"
#include "platform/standard_streams.h"
#include "platform/stream_output.h"

namespace kolvento {
namespace {

constexpr const char* kStandardOutputName = "(stdout)";

// Leaves `file` null and sets both the message and the flag, so a caller can tell this from a
// failed open.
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
  // Text on a terminal gets this far too: only the check above depends on the content.
  if (const auto input = InputThatIs(identity)) {
    return Refuse(FormatMessage(Tr("%s is the same file as the input %s"), name.c_str(), input->c_str()));
  }
  return std::nullopt;
}

OpenedOutput WriteStandardStream(FileSystem& file_system, StandardStream stream, const std::string& name,
                                 OutputContent content) {
  const IdentifiedFile identified = file_system.IdentifyStandardStream(stream);
  if (identified.status.ok()) {
    if (auto refused = RefuseWritten(name, identified.identity, content)) return std::move(*refused);
  }
  OpenedOutput opened;
  const bool standard_output = stream == StandardStream::kOutput;
  opened.file = StreamOutput(file_system.WriteStandardStream(stream, Pace::kGathered, name), name, StreamContent::kData,
                             standard_output);
  opened.is_standard_output = standard_output;
  // Also reached through a name such as /dev/stdout that turned out to be the same file; standard
  // error is not declared.
  if (standard_output) DeclareStandardOutputData();
  return opened;
}

// A pipe, a FIFO or a device named by the user, written in place. What the
// name stood for when it was judged must still be what is opened: a regular
// file put there meanwhile is replaced, never written into.
OpenedOutput WriteInPlace(FileSystem& file_system, const std::string& name) {
  OpenedFile opened = file_system.OpenForWriting(name, Opening::kExisting, name);
  // This and the two returns below leave `refused` false: they count as failures to open, not as
  // usage errors.
  if (!opened.file) return {nullptr, std::move(opened.status)};
  const IdentifiedFile identified = opened.file->Identify();
  if (!identified.status.ok()) return {nullptr, identified.status};
  if (identified.identity.type == FileType::kRegular) {
    return {nullptr,
            Status::Error(FormatMessage(Tr("%s is a regular file: it is replaced, not written to"), name.c_str()))};
  }
  // Passes false for standard output because OpenOutput() has already sent names for the standard
  // streams elsewhere.
  return {StreamOutput(std::move(opened.file), name, StreamContent::kData, false)};
}

}  // namespace

OpenedOutput OpenOutput(FileSystem& file_system, const std::string& name, OutputContent content) {
  if (name == "-") return WriteStandardStream(file_system, StandardStream::kOutput, kStandardOutputName, content);

  const IdentifiedFile existing = file_system.Identify(name, Links::kFollow);
  if (existing.status.ok()) {
    // /dev/stdout, /dev/fd/2 and the like: written in place, whatever they are.
    for (const StandardStream stream : {StandardStream::kOutput, StandardStream::kError}) {
      const IdentifiedFile open = file_system.IdentifyStandardStream(stream);
      // This has to come before the switch: with standard output redirected to a regular file,
      // /dev/stdout identifies as that file and would otherwise be replaced as kRegular. Output is
      // tried before error, so if both are open on one file the result is marked as standard
      // output.
      if (open.status.ok() && open.identity.SameFileAs(existing.identity))
        return WriteStandardStream(file_system, stream, name, content);
    }
    if (const auto input = InputThatIs(existing.identity)) {
      return Refuse(FormatMessage(Tr("%s is the same file as the input %s"), name.c_str(), input->c_str()));
    }
    switch (existing.identity.type) {
      // Goes on to the replacement below, as does a name that could not be identified.
      case FileType::kRegular:
      case FileType::kSymbolicLink:
        break;
      case FileType::kFifo:
      case FileType::kCharacterDevice: {
        if (auto refused = RefuseWritten(name, existing.identity, content)) return std::move(*refused);
        return WriteInPlace(file_system, name);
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
  CreatedFile created = CreateReplacement(file_system, name);
  OpenedOutput opened;
  opened.file = std::move(created.file);
  opened.status = created.status;
  opened.refused = created.refused;
  // Set even when creation failed, so it says something only when `file` is not null.
  opened.replaces = true;
  return opened;
}

std::optional<Status> StandardOutputIsAnInput(FileSystem& file_system) {
  const IdentifiedFile stream = file_system.IdentifyStandardStream(StandardStream::kOutput);
  if (!stream.status.ok()) return std::nullopt;
  if (const auto input = InputThatIs(stream.identity)) {
    return Status::Error(FormatMessage(Tr("%s is the same file as the input %s"), kStandardOutputName, input->c_str()));
  }
  return std::nullopt;
}

}  // namespace kolvento
