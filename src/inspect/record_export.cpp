/*
 * Turns call entries into CSV rows or JSON lines and passes them to the output file in large
 * pieces. Both formats draw on one list of values, ExportedValues, so they agree on content and
 * order. Name the source file with StartFile before adding its entries, because each line carries
 * that name. Flush has to be called at the end, or the last lines stay in the buffer.
 */
#include "inspect/record_export.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <variant>

#include "callfile/record_layout.h"
#include "callfile/timestamp_check.h"
#include "json/json_writer.h"

namespace kolvento {
namespace {

constexpr std::size_t kFlushThreshold = std::size_t{64} * 1024;

// RFC 4180: a value with a comma, a quote or a line break goes in quotes,
// its quotes doubled. Only a file name can need it; the fields are digits.
std::string CsvValue(std::string_view text) {
  // A value with nothing to escape is returned as it is; otherwise a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// One exported value: a text, which JSON quotes, or a number.
using Exported = std::variant<std::string, std::uint64_t>;

// The values of an entry, in the order of kExportColumns.
std::array<Exported, kExportColumns.size()> ExportedValues(std::string_view file, const Entry& entry) {
  // A new column needs a value here at the same position. One value too few would still compile,
  // and the last column would come out as an empty text.
  const CallRecord& r = entry.record;
  return {{
      std::string(file),
      entry.index,
      entry.offset,
      static_cast<std::uint64_t>(KindNumber(r.kind())),
      IsoLocalTime(entry.time),
      std::string(r.text(layout::kCode2)),
      std::string(r.text(layout::kCode3)),
      std::string(r.number()),
      std::string(r.text(layout::kOptCode4)),
      std::string(r.text(layout::kOddCode4)),
      std::uint64_t{r.u16(layout::kValue480)},
      std::uint64_t{r.u16(layout::kValue999)},
      std::uint64_t{r.u16(layout::kValue999Copy)},
      std::uint64_t{r.u8(layout::kOddDigit)},
      std::uint64_t{r.recording_length()},
  }};
}

std::string CsvHeader() {
  std::string header;
  for (const std::string_view column : kExportColumns) {
    if (!header.empty()) header += ',';
    header += column;
  }
  return header + "\n";
}

}  // namespace

std::string CsvRow(std::string_view file, const Entry& entry) {
  std::string row;
  for (const Exported& value : ExportedValues(file, entry)) {
    if (!row.empty()) row += ',';
    const auto* text = std::get_if<std::string>(&value);
    row += text != nullptr ? CsvValue(*text) : std::to_string(std::get<std::uint64_t>(value));
  }
  return row + "\n";
}

std::string JsonLine(std::string_view file, const Entry& entry) {
  auto values = ExportedValues(file, entry);
  json::Value line = json::Object(values.size() + 1);  // and "file_hex"
  json::AddName(line, kExportColumns[0], file);
  // Starts at 1 because AddName has already set the file name, which is column 0.
  for (std::size_t i = 1; i < values.size(); ++i) {
    std::visit([&](auto& value) { line[std::string(kExportColumns[i])] = std::move(value); }, values[i]);
  }
  return json::Line(line);
}

RecordExport::RecordExport(ExportFormat format, OutputFile& out) : format_(format), out_(out) {
  // The header waits in the buffer, so an export without a single entry still writes it on Flush.
  if (format_ == ExportFormat::kCsv) buffer_ = CsvHeader();
}

Status RecordExport::Add(const Entry& entry) {
  buffer_ += format_ == ExportFormat::kCsv ? CsvRow(file_, entry) : JsonLine(file_, entry);
  // The size is tested after the line is added, so the buffer can pass the threshold by up to one
  // line and no line is split between writes.
  if (buffer_.size() < kFlushThreshold) return Status::Ok();
  return Flush();
}

Status RecordExport::Flush() {
  // A view into the buffer, not a copy, so the buffer may be cleared only after the write.
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(buffer_.data()), buffer_.size());
  Status status = out_.Write(bytes);
  // Cleared whatever the write returned, so a caller that goes on after an error does not send the
  // same lines twice.
  buffer_.clear();
  return status;
}

}  // namespace kolvento
