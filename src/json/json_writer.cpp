#include "json/json_writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "hex/hex.h"

namespace kolvento::json {
namespace {

// The length of the valid UTF-8 sequence at the start of `text` (not empty),
// or 0 when its first byte starts none.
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

// Whether nlohmann writes `text` as AppendString does: valid UTF-8 with no
// control character.
bool IsPlainText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20) return false;
    const std::size_t length = byte < 0x80 ? 1 : Utf8SequenceLength(text.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// Whether nlohmann's own dump of the whole of `value` is the text Append
// writes: no float, and no string or key that AppendString writes itself.
// Most documents are (every line of an export, for a file with a valid
// name), and one dump of the whole costs far less than a walk that dumps
// each value on its own.
bool DumpsAsWeWrite(const Value& value) {
  switch (value.type()) {
    case Value::value_t::object:
      for (auto member = value.cbegin(); member != value.cend(); ++member) {
        if (!IsPlainText(member.key()) || !DumpsAsWeWrite(member.value())) return false;
      }
      return true;
    case Value::value_t::array:
      return std::all_of(value.cbegin(), value.cend(), DumpsAsWeWrite);
    case Value::value_t::string:
      return IsPlainText(value.get_ref<const std::string&>());
    case Value::value_t::number_float:
      return false;
    default:
      return true;
  }
}

// nlohmann writes a control character as \n, \t, ... or as \u00hh in lower
// case, where the tools have always written \u00HH in upper case (in a file's
// name): to keep those bytes, the control characters are written here and
// nlohmann escapes the runs between them. It takes nothing but valid UTF-8
// (it would throw), so what is not valid goes through Utf8Text first; a
// control character is never part of a longer UTF-8 sequence, so the runs
// stay valid.
void AppendString(std::string_view bytes, std::string& out) {
  std::string made_valid;
  const std::string_view text = IsUtf8(bytes) ? bytes : std::string_view(made_valid = Utf8Text(bytes));
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool control = i < text.size() && static_cast<unsigned char>(text[i]) < 0x20;
    if (!control && i < text.size()) continue;
    if (i > run) {
      const std::string escaped = Value(std::string(text.substr(run, i - run))).dump();
      out.append(escaped, 1, escaped.size() - 2);  // without its quotes
    }
    if (control) {
      out += "\\u00";
      AppendHex(static_cast<std::uint8_t>(text[i]), out, HexLetters::kUpper);
    }
    run = i + 1;
  }
  out += '"';
}

// nlohmann writes a double in the shortest form that reads back ("4.5105",
// "0.0"), and has no way to be given the text of a number. The fractional
// numbers of our formats are all seconds, written to the microsecond with six
// decimals ("4.510500", "0.000000"), so a float is written here, and in that
// form; whoever puts one in a document sees that it comes out exact. to_chars,
// unlike printf, ignores the locale's decimal comma.
void AppendSixDecimals(double number, std::string& out) {
  if (!std::isfinite(number)) {
    out += "null";  // as nlohmann writes them: JSON has no infinity or NaN
    return;
  }
  char text[400];  // the largest double, 309 digits, and six decimals
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, 6);
  out.append(text, written.ptr);
}

void Append(const Value& value, std::string& out) {
  switch (value.type()) {
    case Value::value_t::object: {
      out += '{';
      for (auto member = value.cbegin(); member != value.cend(); ++member) {
        if (member != value.cbegin()) out += ',';
        AppendString(member.key(), out);
        out += ':';
        Append(member.value(), out);
      }
      out += '}';
      break;
    }
    case Value::value_t::array: {
      out += '[';
      for (auto element = value.cbegin(); element != value.cend(); ++element) {
        if (element != value.cbegin()) out += ',';
        Append(*element, out);
      }
      out += ']';
      break;
    }
    case Value::value_t::string:
      AppendString(value.get_ref<const std::string&>(), out);
      break;
    case Value::value_t::number_float:
      AppendSixDecimals(value.get<double>(), out);
      break;
    default:  // integers, booleans, null: as nlohmann writes them
      out += value.dump();
      break;
  }
}

}  // namespace

Value Object(std::size_t members) {
  Value object = Value::object();
  object.get_ref<Value::object_t&>().reserve(members);
  return object;
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : Utf8SequenceLength(bytes.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string Utf8Text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    if (const std::size_t length = Utf8SequenceLength(bytes.substr(i)); length > 0) {
      text.append(bytes.substr(i, length));
      i += length;
    } else {
      text += "\\x";
      AppendHex(static_cast<std::uint8_t>(bytes[i]), text);
      ++i;
    }
  }
  return text;
}

std::string Hex(std::span<const std::uint8_t> bytes) { return HexOf(bytes); }

std::string Hex(std::string_view bytes) {
  return Hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void AddName(Value& object, std::string_view field, std::string_view name) {
  object[std::string(field)] = Utf8Text(name);
  if (!IsUtf8(name)) object[std::string(field) + "_hex"] = Hex(name);
}

std::string Text(const Value& value) {
  if (DumpsAsWeWrite(value)) return value.dump();
  std::string text;
  Append(value, text);
  return text;
}

std::string Line(const Value& value) { return Text(value) + '\n'; }

}  // namespace kolvento::json
