#include "inspect/export_destination.h"

namespace kolvento {

ExportDestination OpenExportDestination(FileSystem& file_system, const std::optional<std::string>& output) {
  ExportDestination destination;
  if (!output || *output == "-") {
    destination.is_standard_output = true;
    return destination;
  }
  const IdentifiedFile existing = file_system.Identify(*output);
  // /dev/stdout, /dev/fd/2 and the like name a standard stream: written in
  // place, whatever it is, and never a name to replace.
  for (const int fd : {kStandardOutput, kStandardError}) {
    const IdentifiedFile stream = file_system.IdentifyDescriptor(fd);
    if (existing.status.ok() && stream.status.ok() && stream.identity.SameFileAs(existing.identity)) {
      destination.file = file_system.WriteDescriptor(fd, *output);
      destination.is_standard_output = fd == kStandardOutput;
      return destination;
    }
  }
  const bool replaceable = !existing.status.ok() || existing.identity.type == FileType::kRegular ||
                           existing.identity.type == FileType::kDirectory;
  CreatedFile created = replaceable ? file_system.CreateReplacement(*output) : file_system.OpenForWriting(*output);
  destination.file = std::move(created.file);
  destination.replaces = replaceable;
  destination.status = created.status;
  return destination;
}

std::optional<std::string> InputThatIsTheOutput(FileSystem& file_system, const std::string& output,
                                                const std::vector<std::string>& inputs) {
  if (output == "-") return std::nullopt;
  const IdentifiedFile out = file_system.Identify(output);
  // Only a file can be lost this way; a pipe or a terminal is no one's input file.
  if (!out.status.ok() || out.identity.type != FileType::kRegular) return std::nullopt;
  for (const std::string& input : inputs) {
    const IdentifiedFile in =
        input == "-" ? file_system.IdentifyDescriptor(kStandardInput) : file_system.Identify(input);
    if (in.status.ok() && in.identity.SameFileAs(out.identity)) return input;
  }
  return std::nullopt;
}

}  // namespace kolvento
