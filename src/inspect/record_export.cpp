#include "inspect/record_export.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>

#include "inspect/timestamp_check.h"
#include "record/record_layout.h"

namespace kolvento {
namespace {

constexpr std::size_t kFlushThreshold = std::size_t{64} * 1024;

// RFC 4180: a value with a comma, a quote or a line break goes in quotes,
// its quotes doubled. Only a file name can need it; the fields are digits.
std::string CsvValue(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

// One exported value, and whether it is text (which JSON quotes) or a number.
struct Exported {
  std::string value;
  bool text;
};

// The values of an entry, in the order of kExportColumns.
std::array<Exported, kExportColumns.size()> ExportedValues(std::string_view file, const Entry& entry) {
  const CallRecord& r = entry.record;
  return {{
      {std::string(file), true},
      {std::to_string(entry.index), false},
      {std::to_string(entry.offset), false},
      {std::to_string(KindNumber(r.kind())), false},
      {IsoLocalTime(entry.time), true},
      {std::string(r.text(layout::kCode2)), true},
      {std::string(r.text(layout::kCode3)), true},
      {std::string(r.number()), true},
      {std::string(r.text(layout::kOptCode4)), true},
      {std::string(r.text(layout::kOddCode4)), true},
      {std::to_string(r.u16(layout::kValue480)), false},
      {std::to_string(r.u16(layout::kValue999)), false},
      {std::to_string(r.u16(layout::kValue999Copy)), false},
      {std::to_string(r.u8(layout::kOddDigit)), false},
      {std::to_string(r.recording_length()), false},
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

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      out += escaped;
      ++i;
    } else if (const std::size_t length = Utf8SequenceLength(text.substr(i)); length > 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out + "\"";
}

std::string CsvRow(std::string_view file, const Entry& entry) {
  std::string row;
  for (const Exported& e : ExportedValues(file, entry)) {
    if (!row.empty()) row += ',';
    row += CsvValue(e.value);
  }
  return row + "\n";
}

std::string JsonLine(std::string_view file, const Entry& entry) {
  const auto values = ExportedValues(file, entry);
  std::string line = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line += ',';
    line += JsonString(kExportColumns[i]) + ":" + (values[i].text ? JsonString(values[i].value) : values[i].value);
  }
  return line + "}\n";
}

RecordExport::RecordExport(ExportFormat format, OutputFile& out) : format_(format), out_(out) {
  if (format_ == ExportFormat::kCsv) buffer_ = CsvHeader();
}

Status RecordExport::OnEntry(const Entry& entry) {
  buffer_ += format_ == ExportFormat::kCsv ? CsvRow(file_, entry) : JsonLine(file_, entry);
  if (buffer_.size() < kFlushThreshold) return Status::Ok();
  return Flush();
}

Status RecordExport::Flush() {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(buffer_.data()), buffer_.size());
  Status status = out_.Write(bytes);
  buffer_.clear();
  return status;
}

}  // namespace kolvento
