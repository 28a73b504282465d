#pragma once

#include <optional>
#include <string_view>

namespace kolvento {

// The two call files. Neither has a header, so a reader tells them apart by
// the first record's recording_length (0 only in the plain file) and, for a
// second opinion, by the extension of the name.
enum class OutputMode {
  kPlain,           // records only, one per call
  kWithRecordings,  // kinds 0 and 1, each record followed by its recording
};

inline constexpr std::string_view kPlainFileName = "Rozmowy.XR6";
inline constexpr std::string_view kWithRecordingsFileName = "Rozmowy.XA6";

constexpr std::string_view OutputFileName(OutputMode mode) {
  return mode == OutputMode::kPlain ? kPlainFileName : kWithRecordingsFileName;
}

// The extension of the mode's file, ".XR6" or ".XA6": the part of the name
// that says which file it is.
constexpr std::string_view OutputFileExtension(OutputMode mode) {
  const std::string_view name = OutputFileName(mode);
  return name.substr(name.rfind('.'));
}

// The mode a path's name stands for: the extension of its file name (".XR6",
// ".XA6", in any case); none for any other name.
std::optional<OutputMode> OutputModeNamedBy(std::string_view path);

}  // namespace kolvento
