/*
 * Pins down the exact text the writer gives for names, values, floats and hex, and checks that the
 * text can be read back. Tables pair an input with its literal output, and one test compares the
 * tables' kind of result over a large generated set with nlohmann's own parser as the second
 * opinion. Names go through AddName and then Text, are parsed again, and the hex field is decoded
 * to recover the original bytes. The tests share no changing state, so they can run in any order.
 */
#include "json/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kolvento::json {
namespace {

// Names as a file system gives them, and how a document carries them.
struct NameCase {
  const char* what;
  std::string name;
  // The backslash that Utf8Text puts before xhh is itself escaped by JSON, so a byte 0xFF shows up
  // here as two backslashes and xff, and as one backslash once parsed.
  std::string text;                // the object {"file":...} as written
  // Its presence also serves as the expected verdict of IsUtf8: nullopt means the name is valid
  // and no second field may appear.
  std::optional<std::string> hex;  // "file_hex", only for a name that is not UTF-8
};

const std::vector<NameCase>& NameCases() {
  // Built on the first call and kept for the rest of the run, so the reference returned stays
  // valid.
  static const std::vector<NameCase> cases = {
      {"ASCII", "calls.XR6", R"({"file":"calls.XR6"})", std::nullopt},
      {"multi-byte UTF-8: 2, 3 and 4 bytes", "\xC5\xBC\xC3\xB3\xC5\x82w \xE2\x82\xAC \xF0\x9F\x93\x9E.XA6",
       "{\"file\":\"\xC5\xBC\xC3\xB3\xC5\x82w \xE2\x82\xAC \xF0\x9F\x93\x9E.XA6\"}", std::nullopt},
      {"the last code point, U+10FFFF", "\xF4\x8F\xBF\xBF", "{\"file\":\"\xF4\x8F\xBF\xBF\"}", std::nullopt},
      {"quotes and a backslash", R"(a "b"\c)", R"({"file":"a \"b\"\\c"})", std::nullopt},
      {"a name that spells \\xff itself", R"(a\xff)", R"({"file":"a\\xff"})", std::nullopt},
      {"a lone 0xFF", "a\xFF.XR6", R"({"file":"a\\xff.XR6","file_hex":"61ff2e585236"})", "61ff2e585236"},
      {"a lone continuation byte", "\x80", R"({"file":"\\x80","file_hex":"80"})", "80"},
      {"a sequence cut short by the next character", "\xE2\x82.XR6",
       R"({"file":"\\xe2\\x82.XR6","file_hex":"e2822e585236"})", "e2822e585236"},
      {"a sequence cut short by the end of the name", "x\xF0\x9F\x93",
       R"({"file":"x\\xf0\\x9f\\x93","file_hex":"78f09f93"})", "78f09f93"},
      {"an overlong '/' in two bytes", "\xC0\xAF", R"({"file":"\\xc0\\xaf","file_hex":"c0af"})", "c0af"},
      {"an overlong '/' in three bytes", "\xE0\x80\xAF", R"({"file":"\\xe0\\x80\\xaf","file_hex":"e080af"})", "e080af"},
      {"a surrogate, U+D800", "\xED\xA0\x80", R"({"file":"\\xed\\xa0\\x80","file_hex":"eda080"})", "eda080"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", R"({"file":"\\xf4\\x90\\x80\\x80","file_hex":"f4908080"})", "f4908080"},
      {"valid UTF-8 around an invalid byte", "\xC5\xBC\xFF\xC5\xBC",
       "{\"file\":\"\xC5\xBC\\\\xff\xC5\xBC\",\"file_hex\":\"c5bcffc5bc\"}", "c5bcffc5bc"},
  };
  return cases;
}

TEST(JsonWriterTest, ANameThatIsNotUtf8IsEscapedByteByByteAndGivenInHexBeside) {
  for (const NameCase& c : NameCases()) {
    SCOPED_TRACE(c.what);
    Value object = Value::object();
    AddName(object, "file", c.name);
    const std::string text = Text(object);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(IsUtf8(c.name), !c.hex.has_value());

    const nlohmann::json parsed = nlohmann::json::parse(text);
    EXPECT_EQ(parsed.contains("file_hex"), c.hex.has_value());
    if (!c.hex) {
      // A name that spells \xff in plain characters passes here too: it is valid UTF-8 and gets no
      // hex field, which is what tells it apart from a name holding the byte 0xFF.
      EXPECT_EQ(parsed["file"], c.name) << "a valid name reads back as it is";
      continue;
    }
    // The hex leads back to the file's name, byte for byte.
    const auto hex = parsed["file_hex"].get<std::string>();
    EXPECT_EQ(hex, *c.hex);
    std::string bytes;
    // Takes two digits at a time: "61ff2e" gives 0x61, 0xFF, 0x2E. The i + 1 bound keeps an odd
    // last digit from being read as a pair.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    EXPECT_EQ(bytes, c.name);
  }
}

TEST(JsonWriterTest, ValuesAreWrittenCompactInTheOrderTheirKeysWereSet) {
  struct Case {
    const char* what;
    Value value;
    std::string text;
  };
  Value ordered = Value::object();
  ordered["z"] = 1;
  ordered["a"] = 2;
  ordered["m"] = 3;
  // Room for four keys but only two set: the reserved room must leave no trace in the text.
  Value reserved = Object(4);
  reserved["b"] = 1;
  reserved["a"] = 2;
  Value nested = Value::object();
  // Value::array and Value::object are spelled out because nlohmann turns a plain braced list of
  // string-and-value pairs into an object by itself.
  nested["list"] = Value::array({Value::object({{"b", true}, {"a", false}}), "x", nullptr});
  nested["empty"] = Value::object();
  nested["none"] = Value::array();
  const Case cases[] = {
      {"keys in the order set, not sorted", ordered, R"({"z":1,"a":2,"m":3})"},
      {"an object made with room for its keys", reserved, R"({"b":1,"a":2})"},
      {"an object made with room and left empty", Object(8), "{}"},
      {"nested objects and arrays", nested, R"({"list":[{"b":true,"a":false},"x",null],"empty":{},"none":[]})"},
      {"the largest unsigned integer", Value(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {"the smallest signed integer", Value(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {"a key that needs escapes", Value::object({{"a\"b", 0}}), R"({"a\"b":0})"},
      {"a key that is not UTF-8", Value::object({{"k\xFF", 0}}), R"({"k\\xff":0})"},
      // Control characters as the tools always wrote them, never \n or \t.
      {"control characters", Value("a\nb\tc\x01\x1F\r"), R"("a\u000Ab\u0009c\u0001\u001F\u000D")"},
      {"a control character first and last", Value(std::string("\x1B[0m\x7F\0", 6)),
       R"("\u001B[0m)"
       "\x7F"
       R"(\u0000")"},
      {"a control character between invalid bytes", Value("\xFF\n\xC3"), R"("\\xff\u000A\\xc3")"},
      {"DEL and '/' stay as they are", Value("\x7F/"), "\"\x7F/\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Text(c.value), c.text);
    EXPECT_EQ(Line(c.value), c.text + "\n");
  }
}

TEST(JsonWriterTest, AFloatIsWrittenWithSixDecimals) {
  struct Case {
    double number;
    const char* text;
  };
  // NaN and infinity have no JSON number, so they become null instead of six decimals. 1e20 shows
  // that a large number is written out in full, without an exponent.
  const Case cases[] = {
      {0.0, "0.000000"},
      {0.000125, "0.000125"},
      {4.5105, "4.510500"},
      {2.680625, "2.680625"},
      {536870.911875, "536870.911875"},  // 2^32 - 1 samples at 8000 a second
      {-1.5, "-1.500000"},
      {1e20, "100000000000000000000.000000"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text(Value::object({{"end", c.number}})), std::string(R"({"end":)") + c.text + "}");
  }
}

// A document with no float and nothing to escape by hand is written by
// nlohmann in one piece; one with either, value by value. The two ways agree
// on everything else.
TEST(JsonWriterTest, AFloatOrAControlCharacterChangesNothingElseInTheDocument) {
  // Holds no float, control character or invalid byte, so each case below adds the single thing
  // that differs.
  const Value plain = Value::object({{"name", "a \"b\" \xC5\xBC"},
                                     {"list", Value::array({1, -2, true, nullptr, "x", Value::object({{"k", "v"}})})},
                                     {"empty", Value::object()}});
  const std::string text = Text(plain);
  EXPECT_EQ(text, R"({"name":"a \"b\" )"
                  "\xC5\xBC"
                  R"(","list":[1,-2,true,null,"x",{"k":"v"}],"empty":{}})");
  const struct {
    const char* what;
    Value added;
    const char* written;
  } cases[] = {
      {"a float", 0.5, "0.500000"},
      {"a control character", "\t", R"("\u0009")"},
      {"a byte that is not UTF-8", "\xFF", R"("\\xff")"},
      {"nested deep", Value::array({Value::object({{"s", 2.25}})}), R"([{"s":2.250000}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Value more = plain;
    more["more"] = c.added;
    // The new key is set last and so is written last: the expected text is the plain one without
    // its closing brace, then the new member, then the brace again.
    EXPECT_EQ(Text(more), text.substr(0, text.size() - 1) + R"(,"more":)" + c.written + "}");
  }
}

TEST(JsonWriterTest, HexIsTwoLowerCaseDigitsPerByte) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* hex;
  };
  // 0x0F must keep its leading zero, and an empty input gives an empty string.
  const Case cases[] = {{{}, ""}, {{0x00}, "00"}, {{0x1A, 0x00, 0xFF}, "1a00ff"}, {{0x0F, 0xF0, 0xAB}, "0ff0ab"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(c.bytes), c.hex);
    // The same bytes seen as char, which may be signed: 0xFF must still give "ff", with no sign
    // carried into the digits.
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size())), c.hex);
  }
}

// Sequences of up to four bytes, built from the bytes where UTF-8's rules
// change: our reading of UTF-8 must be nlohmann's, or it would throw on a
// string we let through.
std::vector<std::string> BoundarySequences() {
  // C0 and C1 could only start overlong forms, C2 to DF start two bytes, E0 to EF three and F0 to
  // F4 four; F5 and above start nothing.
  const std::vector<unsigned char> leads = {0x00, 0x41, 0x7F, 0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1,
                                            0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF8, 0xFF};
  // Continuation bytes run from 80 to BF. The pairs 8F/90 and 9F/A0 straddle the tighter limits on
  // the second byte: after E0 it starts at A0, after ED it ends at 9F, after F0 it starts at 90
  // and after F4 it ends at 8F.
  const std::vector<unsigned char> tails = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  std::vector<std::string> sequences;
  // Every pair of bytes, 65,536 in all; the counters are int because an unsigned char would wrap
  // at 255 and never end the loop.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) sequences.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  for (const unsigned char lead : leads) {
    for (const unsigned char t1 : tails) {
      for (const unsigned char t2 : tails) {
        sequences.push_back({static_cast<char>(lead), static_cast<char>(t1), static_cast<char>(t2)});
        for (const unsigned char t3 : tails) {
          sequences.push_back(
              {static_cast<char>(lead), static_cast<char>(t1), static_cast<char>(t2), static_cast<char>(t3)});
        }
      }
    }
  }
  return sequences;
}

TEST(JsonWriterTest, EveryStringIsWrittenAsJsonThatNlohmannReadsBack) {
  int valid = 0;
  for (const std::string& bytes : BoundarySequences()) {
    const std::string text = Text(Value(bytes));
    nlohmann::json parsed;
    // The ASSERT forms stop at the first bad sequence, with its hex, rather than report thousands
    // of them.
    ASSERT_NO_THROW(parsed = nlohmann::json::parse(text)) << Hex(bytes);
    const bool utf8 = IsUtf8(bytes);
    // nlohmann's own verdict: a JSON string of the raw bytes, whose quotes,
    // backslashes and control characters are escaped so they do not matter.
    std::string raw = "\"";
    // A space is one ASCII byte like those it replaces, so the sequence's validity is unchanged.
    // The cast matters where char is signed: 0x80 and above would be negative and count as control
    // characters.
    for (const char c : bytes) raw += static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\' ? ' ' : c;
    ASSERT_EQ(utf8, nlohmann::json::accept(raw + "\"")) << Hex(bytes);
    if (utf8) {
      ++valid;
      ASSERT_EQ(parsed.get<std::string>(), bytes) << Hex(bytes);
    } else {
      ASSERT_EQ(parsed.get<std::string>(), Utf8Text(bytes)) << Hex(bytes);
    }
  }
  // Shows that the exact round trip was really tried, not just the escaped branch.
  EXPECT_GT(valid, 0);
}

}  // namespace
}  // namespace kolvento::json
