// The catalogs as msgfmt compiles them, read in place.
#include "l10n/mo_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace kolvento {
namespace {

// A catalog of `messages` (original, translation; a plural's forms with
// NULs between them), laid out as msgfmt lays it out, in either byte order.
std::vector<std::uint8_t> Catalog(std::vector<std::pair<std::string, std::string>> messages, bool big_endian = false) {
  // In order of the originals, as the format has them. The empty original sorts first, so the
  // headers are entry 0 whatever order a test lists them in.
  std::sort(messages.begin(), messages.end());
  std::vector<std::uint8_t> bytes;
  // Writes over four bytes that must already exist. 28 becomes 1c 00 00 00 in little-endian order
  // and 00 00 00 1c in big-endian.
  auto word = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      const int shift = big_endian ? 24 - 8 * i : 8 * i;
      bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> shift);
    }
  };
  const std::size_t count = messages.size();
  // The header is seven words; the last two are not written below and stay zero.
  const std::size_t originals = 28;
  const std::size_t translations = originals + 8 * count;
  // Makes room for both tables before any text is appended, eight bytes an entry. With two
  // messages the originals' table is at 28, the translations' at 44, and the texts start at 60.
  bytes.resize(translations + 8 * count);
  word(0, 0x950412de);
  word(4, 0);
  word(8, static_cast<std::uint32_t>(count));
  word(12, static_cast<std::uint32_t>(originals));
  word(16, static_cast<std::uint32_t>(translations));
  // All the originals' texts come first, then all the translations', so the last byte of the
  // catalog is the NUL of the last translation.
  for (const bool translated : {false, true}) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& text = translated ? messages[i].second : messages[i].first;
      word((translated ? translations : originals) + 8 * i, static_cast<std::uint32_t>(text.size()));
      // The text goes at the present end of the bytes, so its offset has to be taken before it is
      // appended.
      word((translated ? translations : originals) + 8 * i + 4, static_cast<std::uint32_t>(bytes.size()));
      bytes.insert(bytes.end(), text.begin(), text.end());
      bytes.push_back(0);
    }
  }
  return bytes;
}

// By this rule 1 takes form 0; 22 takes form 1, as 22%10 is 2 and 22%100 is at least 20; 5 and 12
// take form 2.
const std::string kHeaders =
    "Content-Type: text/plain; charset=UTF-8\n"
    "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n";

TEST(MoCatalogTest, FindsEachMessageAndItsPluralForms) {
  for (const bool big_endian : {false, true}) {
    // The catalog points into these bytes, so they are kept in a variable beside it. The plural's
    // strings are given their lengths, 16 and 27, because a string made from a bare literal would
    // end at the first NUL.
    const std::vector<std::uint8_t> bytes =
        Catalog({{"", kHeaders},
                 {"stopped", "przerwano"},
                 {"cannot open %s", "nie można otworzyć %s"},
                 {"not translated", ""},
                 {std::string("%d file\0%d files", 16), std::string("%d plik\0%d pliki\0%d plików", 27)}},
                big_endian);
    const std::optional<MoCatalog> catalog = MoCatalog::Read(bytes);
    ASSERT_TRUE(catalog.has_value()) << "big-endian: " << big_endian;
    // The headers and the untranslated message count as entries too, although Find gives null for
    // both.
    EXPECT_EQ(catalog->size(), 5U);
    EXPECT_STREQ(catalog->Find("stopped"), "przerwano");
    EXPECT_STREQ(catalog->Find("cannot open %s"), "nie można otworzyć %s");
    EXPECT_EQ(catalog->Find("stopped "), nullptr) << "only the whole original";
    EXPECT_EQ(catalog->Find("not translated"), nullptr) << "an empty translation is none";
    EXPECT_EQ(catalog->Find(""), nullptr) << "the headers are not a message";
    EXPECT_STREQ(catalog->Find("%d file"), "%d plik");
    EXPECT_EQ(catalog->plural_rule().forms(), 3U);
    EXPECT_STREQ(catalog->FindPlural("%d file", 1), "%d plik");
    EXPECT_STREQ(catalog->FindPlural("%d file", 3), "%d pliki");
    EXPECT_STREQ(catalog->FindPlural("%d file", 5), "%d plików");
    EXPECT_STREQ(catalog->FindPlural("%d file", 22), "%d pliki");
    // The rule asks for form 2 here, but the text has no NUL to step over, so the first form is
    // given.
    EXPECT_STREQ(catalog->FindPlural("stopped", 5), "przerwano") << "a message without plural forms has one";
    EXPECT_EQ(catalog->FindPlural("%d files", 5), nullptr) << "found by its first form";
  }
}

TEST(MoCatalogTest, WithoutAPluralRuleTheGermanicOne) {
  // These headers have no Plural-Forms line, so the rule stays n != 1: form 0 for a count of 1 and
  // form 1 for 2.
  const std::vector<std::uint8_t> bytes =
      Catalog({{"", "Content-Type: text/plain; charset=UTF-8\n"}, {std::string("a\0b", 3), std::string("A\0B", 3)}});
  const std::optional<MoCatalog> catalog = MoCatalog::Read(bytes);
  ASSERT_TRUE(catalog.has_value());
  EXPECT_STREQ(catalog->FindPlural("a", 1), "A");
  EXPECT_STREQ(catalog->FindPlural("a", 2), "B");
}

// Every offset and length is checked against the bytes: a cut or damaged
// catalog is refused whole, never read past its end.
TEST(MoCatalogTest, RefusesBytesThatAreNotAWholeCatalog) {
  // Little-endian, with two messages: the damage below relies on the tables being at 28 and 44 and
  // on "stopped" being the second entry.
  const std::vector<std::uint8_t> whole = Catalog({{"", kHeaders}, {"stopped", "przerwano"}});
  // The undamaged catalog has to read, or the refusals below would prove nothing.
  ASSERT_TRUE(MoCatalog::Read(whole).has_value());
  struct Case {
    const char* comment;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"only the magic number", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 4)});
  cases.push_back({"cut in the last text", std::vector<std::uint8_t>(whole.begin(), whole.end() - 3)});
  cases.push_back({"cut before the last NUL", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1)});
  std::vector<std::uint8_t> magic = whole;
  // One changed bit is enough for the number to match in neither byte order.
  magic[0] ^= 1;
  cases.push_back({"another magic number", magic});
  std::vector<std::uint8_t> revision = whole;
  // Byte 6 is the low byte of the upper half of the revision word at 4, so the major revision
  // becomes 2.
  revision[6] = 2;
  cases.push_back({"a major revision to come", revision});
  std::vector<std::uint8_t> count = whole;
  // The tables have two entries each; 200 entries from offset 28 would need 1628 bytes, more than
  // the whole catalog has.
  count[8] = 200;
  cases.push_back({"more messages than tables", count});
  std::vector<std::uint8_t> offset = whole;
  // The top byte of the originals' offset, which turns 28 into 0x7f00001c.
  offset[12 + 3] = 0x7f;
  cases.push_back({"a table far outside", offset});
  std::vector<std::uint8_t> length = whole;
  // whole[16] is the low byte of the translations' offset, 44. The second entry is 8 further on,
  // and the top byte of its length 3 further still, so the length goes from 9 to 0x10000009.
  length[whole[16] + 8 + 3] = 0x10;  // the second translation's length
  cases.push_back({"a text longer than the catalog", length});
  std::vector<std::uint8_t> unterminated = whole;
  unterminated.back() = 'x';
  cases.push_back({"a text without its NUL", unterminated});
  for (const Case& c : cases) EXPECT_FALSE(MoCatalog::Read(c.bytes).has_value()) << c.comment;
}

// A file that cannot be opened reads as an empty text, which the caller has to check for.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The Polish catalog that msgfmt made from po/pl.po in this build: one entry
// for each message of the source (the headers' included), each translated,
// and the source's plural rule.
TEST(MoCatalogTest, ReadsThePolishCatalogOfTheBuild) {
  const char* build = std::getenv("KOLVENTO_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is not set";
  const std::string compiled = FileText(std::string(build) + "/locale/pl/LC_MESSAGES/kolvento.mo");
  ASSERT_FALSE(compiled.empty()) << "no catalog in " << build << "/locale";
  // The catalog points into `compiled`, which has to stay alive and unchanged as long as the
  // catalog is used.
  const std::optional<MoCatalog> catalog =
      MoCatalog::Read(std::span(reinterpret_cast<const std::uint8_t*>(compiled.data()), compiled.size()));
  ASSERT_TRUE(catalog.has_value());

  const std::string source = FileText(KOLVENTO_PO_DIR "/pl.po");
  std::size_t messages = 0;
  // Counts the lines that begin with "msgid "; the space keeps msgid_plural out. The first pass,
  // at 0, stands for the start of the file, where no newline comes before the keyword.
  for (std::size_t at = 0; at != std::string::npos; at = source.find("\nmsgid ", at + 1)) {
    if (at > 0 || source.starts_with("msgid ")) ++messages;
  }
  EXPECT_EQ(catalog->size(), messages);
  EXPECT_STREQ(catalog->Find("stopped"), "przerwano");
  EXPECT_EQ(catalog->plural_rule().forms(), 3U);
  EXPECT_EQ(catalog->plural_rule().FormFor(22), 1U);
  EXPECT_EQ(catalog->plural_rule().FormFor(25), 2U);
}

}  // namespace
}  // namespace kolvento
