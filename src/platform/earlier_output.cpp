#include "platform/earlier_output.h"
#include "platform/path_names.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/input_files.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;

std::string PathIn(const std::string& directory, const std::string& name) { return PathInDirectory(directory, name); }

// Takes in the value of `field` of each complete line of JSON in `text`;
// leaves in `text` what follows the last line break. A line that is not a
// JSON object with that field as a string names nothing.
void TakeNames(std::string& text, const std::string& field, std::set<std::string>& names) {
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    const nlohmann::json line = nlohmann::json::parse(text.begin() + static_cast<std::ptrdiff_t>(start),
                                                      text.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
    if (line.is_object()) {
      const auto value = line.find(field);
      if (value != line.end() && value->is_string()) names.insert(value->get<std::string>());
    }
    start = end + 1;
  }
  text.erase(0, start);
}

// The names an index file gives in `field`, one JSON object a line. An
// index that cannot be read names nothing, and the directory is then left
// alone rather than guessed at.
std::set<std::string> NamesInIndex(FileSystem& file_system, const std::string& index_path, const std::string& field) {
  std::set<std::string> names;
  OpenedInput opened = file_system.OpenForReading(index_path);
  if (!opened.file) return names;
  std::vector<std::uint8_t> piece(std::size_t{64} * 1024);
  std::string text;
  for (;;) {
    const ReadResult read = opened.file->Read(piece);
    if (!read.status.ok()) return {};
    if (read.count == 0) break;
    text.append(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(read.count));
    TakeNames(text, field, names);
  }
  text += '\n';  // a last line without its line break
  TakeNames(text, field, names);
  return names;
}

DirectoryRefusal Refusal(std::string message) { return {Status::Error(std::move(message))}; }

}  // namespace

std::optional<DirectoryRefusal> ExistingDirectoryRefusal(FileSystem& file_system, const std::string& final_path,
                                                         const EarlierOutput& earlier) {
  const IdentifiedFile existing = file_system.Identify(final_path, Links::kNoFollow);
  if (!existing.status.ok()) return std::nullopt;
  if (existing.identity.type != FileType::kDirectory) {
    return Refusal(FormatMessage(Tr("%s exists and is not a directory"), final_path.c_str()));
  }
  if (const auto input = InputUnder(file_system, final_path)) {
    return Refusal(
        FormatMessage(Tr("%s holds the input %s, and would be replaced with it"), final_path.c_str(), input->c_str()));
  }
  const ListedDirectory listed = file_system.ListDirectory(final_path);
  if (!listed.status.ok()) return DirectoryRefusal{listed.status, false};

  std::set<std::string> indexed;
  const bool has_index = std::ranges::any_of(listed.entries, [&](const DirectoryEntry& entry) {
    return entry.name == earlier.index_name && entry.type == FileType::kRegular;
  });
  if (has_index) {
    // An index may name its files by their absolute paths, which hold this
    // very directory's; a file anywhere else is not one of its own.
    std::error_code absolute_error;
    const fs::path absolute_directory = fs::absolute(fs::path(final_path), absolute_error).lexically_normal();
    for (const std::string& name :
         NamesInIndex(file_system, PathIn(final_path, earlier.index_name), earlier.index_field)) {
      const fs::path named(name);
      if (!named.is_absolute()) {
        indexed.insert(name);
      } else if (!absolute_error && (named.parent_path() / "") == (absolute_directory / "")) {
        indexed.insert(named.filename().string());
      }
    }
  }
  for (const DirectoryEntry& entry : listed.entries) {
    const bool known = entry.name == earlier.index_name || indexed.contains(entry.name) ||
                       std::ranges::find(earlier.other_names, entry.name) != earlier.other_names.end();
    if (!known || entry.type != FileType::kRegular) {
      return Refusal(FormatMessage(Tr("%s holds %s, which is not part of an earlier output of this kind; nothing in "
                                      "it was touched (choose another directory, or empty this one)"),
                                   final_path.c_str(), entry.name.c_str()));
    }
  }
  return std::nullopt;
}

}  // namespace kolvento
