#include "inspect/export_destination.h"

namespace kolvento {

ExportDestination OpenExportDestination(FileSystem& file_system, const std::optional<std::string>& output) {
  ExportDestination destination;
  if (!output || *output == "-") {
    destination.is_standard_output = true;
    return destination;
  }
  const IdentifiedFile existing = file_system.Identify(*output);
  const bool replaceable = !existing.status.ok() || existing.identity.type == FileType::kRegular ||
                           existing.identity.type == FileType::kDirectory;
  if (!replaceable) {
    const IdentifiedFile standard_output = file_system.IdentifyDescriptor(kStandardOutput);
    destination.is_standard_output =
        standard_output.status.ok() && standard_output.identity.SameFileAs(existing.identity);
  }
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
