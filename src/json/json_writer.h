#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The one writer of the JSON the tools write. A document is built as a
// nlohmann::ordered_json, whose objects keep their keys in the order they
// were set, the order the formats document; Text() and Line() write it.
//
// Building a document takes <nlohmann/json.hpp>, a header that costs seconds
// to compile: only the files that build one include it, and a header that
// merely passes one on needs this one alone.
namespace kolvento::json {

using Value = nlohmann::ordered_json;

// An empty object with room for `members` keys, for a document built once
// per record: it never grows while it is built.
Value Object(std::size_t members);

// Whether `bytes` is valid UTF-8 (RFC 3629: shortest forms only, no
// surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view bytes);

// `bytes` as text a JSON string can carry: valid UTF-8 as it is, and each
// byte that is not part of a valid UTF-8 sequence as the four characters
// \xhh, its value in lower-case hex ("a\xffb"), as Python's backslashreplace
// writes it.
std::string Utf8Text(std::string_view bytes);

// The bytes in lower-case hex, two digits each: "1a00ff".
std::string Hex(std::span<const std::uint8_t> bytes);
std::string Hex(std::string_view bytes);

// Sets `object[field]` to a file's name. A name is bytes, not necessarily
// UTF-8: one that is not valid UTF-8 is set as Utf8Text gives it, and
// `object[field + "_hex"]` follows with its bytes in hex, which lead back to
// the file. A valid name gets no "_hex" field.
void AddName(Value& object, std::string_view field, std::string_view name);

// The compact text of `value` (no spaces); Line adds the newline that ends a
// line of JSON Lines. Every string, key or value, is written as Utf8Text
// gives it, so the text is always valid JSON, with a control character as
// \u00HH in upper case ("\u000A"), and every floating-point number with
// exactly six decimals ("4.510500"); the .cpp says why.
std::string Text(const Value& value);
std::string Line(const Value& value);

}  // namespace kolvento::json
