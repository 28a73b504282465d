#include "l10n/mo_catalog.h"

#include <algorithm>

namespace kolvento {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::size_t kHeaderBytes = 28;

// The 32-bit words of a catalog, in the byte order it was written in.
class Words {
 public:
  explicit Words(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Which byte order makes the magic number come out right; false when
  // neither does.
  bool FindByteOrder() {
    if (bytes_.size() < kHeaderBytes) return false;
    for (const bool big : {false, true}) {
      big_endian_ = big;
      if (At(0) == kMagic) return true;
    }
    return false;
  }

  // The word at `offset`; the caller has checked that it lies inside.
  std::uint32_t At(std::size_t offset) const {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t byte = bytes_[offset + static_cast<std::size_t>(big_endian_ ? i : 3 - i)];
      word = word << 8 | byte;
    }
    return word;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool big_endian_ = false;
};

// Entry `index` of the table at `table`: the text it points to, without
// its terminating NUL, or nothing when the entry or its text lies outside.
std::optional<std::string_view> TextAt(std::span<const std::uint8_t> bytes, const Words& words, std::uint64_t table,
                                       std::uint64_t index) {
  const std::uint64_t entry = table + index * 8;
  if (entry + 8 > bytes.size()) return std::nullopt;
  const std::uint64_t length = words.At(entry);
  const std::uint64_t offset = words.At(entry + 4);
  if (offset + length + 1 > bytes.size() || bytes[offset + length] != 0) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(bytes.data() + offset), length);
}

// The value of the header line "Name: value" in the catalog's headers.
std::optional<std::string_view> HeaderLine(std::string_view headers, std::string_view name) {
  std::size_t line = 0;
  while (line < headers.size()) {
    const std::size_t end = std::min(headers.find('\n', line), headers.size());
    const std::string_view text = headers.substr(line, end - line);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == ':') {
      return text.substr(name.size() + 1);
    }
    line = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MoCatalog> MoCatalog::Read(std::span<const std::uint8_t> bytes) {
  Words words(bytes);
  if (!words.FindByteOrder()) return std::nullopt;
  // Revisions 0 and 1 share this layout; a new major revision would not.
  if (words.At(4) >> 16 > 1) return std::nullopt;
  const std::uint64_t count = words.At(8);
  const std::uint64_t originals = words.At(12);
  const std::uint64_t translations = words.At(16);

  MoCatalog catalog;
  for (std::uint64_t index = 0; index < count; ++index) {
    const std::optional<std::string_view> original = TextAt(bytes, words, originals, index);
    const std::optional<std::string_view> translation = TextAt(bytes, words, translations, index);
    if (!original || !translation) return std::nullopt;
    // A plural's forms are one text with NULs between them; the first names it.
    const std::string_view key = original->substr(0, original->find('\0'));
    catalog.translations_.emplace(key, *translation);
  }
  if (const auto headers = catalog.translations_.find(""); headers != catalog.translations_.end()) {
    if (const auto plural_forms = HeaderLine(headers->second, "Plural-Forms")) {
      if (const auto rule = PluralRule::FromHeader(*plural_forms)) catalog.plural_rule_ = *rule;
    }
  }
  return catalog;
}

const char* MoCatalog::Find(std::string_view msgid) const {
  if (msgid.empty()) return nullptr;
  const auto found = translations_.find(msgid);
  // The first form of a plural ends at its NUL, as any text does.
  return found == translations_.end() || found->second.empty() ? nullptr : found->second.data();
}

const char* MoCatalog::FindPlural(std::string_view msgid, unsigned long n) const {
  const char* first = Find(msgid);
  if (first == nullptr) return nullptr;
  // The forms one after another; a form past the last gives the first.
  std::string_view forms = translations_.find(msgid)->second;
  const unsigned long wanted = plural_rule_.FormFor(n);
  for (unsigned long form = 0; form < wanted; ++form) {
    const std::size_t end = forms.find('\0');
    if (end == std::string_view::npos) return first;
    forms.remove_prefix(end + 1);
  }
  return forms.data();
}

}  // namespace kolvento
