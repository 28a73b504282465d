/*
 * Writes a provenance as one JSON object and reads it back strictly. Reading a file gathers its
 * bytes up to a size limit, then hands them to the parser, which passes one Checker through every
 * step. The Checker keeps the first failure; after it, lookups give null and the typed readers
 * give nothing, so the checks run in a straight line without testing for errors at each step. The
 * result is either a complete provenance or an error message, never a half-filled record.
 */
#include "provenance/provenance.h"

#include <nlohmann/json.hpp>

#include <array>
#include <vector>

#include "json/json_writer.h"
#include "l10n/messages.h"
#include "platform/sha256.h"

namespace kolvento::provenance {
namespace {

constexpr std::string_view kProgram = "kolvento-cli";
constexpr std::string_view kPlain = "plain";
constexpr std::string_view kRecordings = "recordings";
// The largest 32-bit unsigned value, so the cast to std::uint32_t in ParseProvenance loses
// nothing.
constexpr std::int64_t kMaxSeed = 4294967295;
constexpr std::int64_t kMaxCount = 1'000'000'000;
constexpr std::int64_t kMaxParts = 4294967295;
constexpr std::size_t kReadPiece = std::size_t{64} * 1024;

// The keys accepted at the top level. A key added to ProvenanceText must be added here too, or the
// reader refuses the writer's own files.
constexpr std::array<std::string_view, 7> kKeys = {"program", "version", "seed", "count", "part", "mode", "scenario"};

// The first thing wrong with a document, said once: every check after it
// is skipped.
class Checker {
 public:
  // Keeps a view, not a copy: the name must outlive the Checker.
  explicit Checker(std::string_view name) : name_(name) {}

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  void Fail(const std::string& problem) {
    // The text is never empty, even for an empty problem, because of the ": "; ok() relies on
    // that.
    if (ok()) error_ = std::string(name_) + ": " + problem;
  }

  // The member `key` of `object`, which must be there.
  const nlohmann::json* Member(const nlohmann::json& object, const char* key, const std::string& path) {
    if (!ok()) return nullptr;
    const auto found = object.find(key);
    if (found == object.end()) {
      Fail(FormatMessage(Tr("%s is missing"), path.c_str()));
      return nullptr;
    }
    // Points into the document, so it is valid only while the document lives unchanged.
    return &*found;
  }

  // The prefix serves only the message: with "part.", a stray key x is reported as 'part.x'.
  void OnlyKeys(const nlohmann::json& object, std::span<const std::string_view> keys, const std::string& prefix) {
    for (const auto& [key, value] : object.items()) {
      if (std::ranges::find(keys, key) == keys.end()) {
        Fail(FormatMessage(Tr("unknown key '%s'"), (prefix + key).c_str()));
      }
    }
  }

  std::optional<std::int64_t> Integer(const nlohmann::json* value, const std::string& path, std::int64_t low,
                                      std::int64_t high) {
    // Null means that Member has already recorded a failure, or skipped the lookup after one, so
    // nothing is added here.
    if (value == nullptr) return std::nullopt;
    // Unsigned first: a value above the signed range is out of range, not
    // wrapped round.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() <= static_cast<std::uint64_t>(high) &&
        value->get<std::int64_t>() >= low) {
      return value->get<std::int64_t>();
    }
    // nlohmann parses non-negative integers as unsigned, so from a file only negative ones get
    // this far. A number with a fraction or exponent, such as 42.0, is a float and is refused by
    // both branches.
    if (value->is_number_integer() && !value->is_number_unsigned() && value->get<std::int64_t>() >= low &&
        value->get<std::int64_t>() <= high) {
      return value->get<std::int64_t>();
    }
    Fail(FormatMessage(Tr("%s must be an integer from %lld to %lld"), path.c_str(), static_cast<long long>(low),
                       static_cast<long long>(high)));
    return std::nullopt;
  }

  std::optional<std::string> String(const nlohmann::json* value, const std::string& path) {
    if (value == nullptr) return std::nullopt;
    if (!value->is_string()) {
      Fail(FormatMessage(Tr("%s must be a string"), path.c_str()));
      return std::nullopt;
    }
    return value->get<std::string>();
  }

  // An object, or null for none; false when it is neither.
  bool ObjectOrNull(const nlohmann::json* value, const std::string& path) {
    // A null pointer is a member that could not be looked up; a JSON null is a valid value meaning
    // none. True therefore also tells the caller that the pointer can be dereferenced.
    if (value == nullptr) return false;
    if (value->is_null() || value->is_object()) return true;
    Fail(FormatMessage(Tr("%s must be an object or null"), path.c_str()));
    return false;
  }

 private:
  std::string_view name_;
  std::string error_;
};

// Uppercase digits are refused because ReadScenario compares digests as plain strings.
bool IsSha256(std::string_view text) {
  return text.size() == 64 &&
         std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<RunPart> ReadPart(Checker& check, const nlohmann::json& part) {
  constexpr std::array<std::string_view, 2> kPartKeys = {"index", "of"};
  check.OnlyKeys(part, kPartKeys, "part.");
  // Read before the index, whose upper limit it is: index 4 of 3 fails with a range of 1 to 3.
  const std::optional<std::int64_t> of = check.Integer(check.Member(part, "of", "part.of"), "part.of", 1, kMaxParts);
  if (!of) return std::nullopt;
  const std::optional<std::int64_t> index =
      check.Integer(check.Member(part, "index", "part.index"), "part.index", 1, *of);
  if (!index) return std::nullopt;
  return RunPart{*index, *of};
}

std::optional<ScenarioSource> ReadScenario(Checker& check, const nlohmann::json& scenario) {
  constexpr std::array<std::string_view, 2> kScenarioKeys = {"sha256", "text"};
  check.OnlyKeys(scenario, kScenarioKeys, "scenario.");
  std::optional<std::string> sha256 =
      check.String(check.Member(scenario, "sha256", "scenario.sha256"), "scenario.sha256");
  if (sha256 && !IsSha256(*sha256)) {
    check.Fail(FormatMessage(Tr("%s must be 64 lowercase hexadecimal digits"), "scenario.sha256"));
  }
  std::optional<std::string> text = check.String(check.Member(scenario, "text", "scenario.text"), "scenario.text");
  // Past this point both optionals hold a value, since a missing or mistyped member would have
  // recorded a failure. The dereferences below depend on it.
  if (!check.ok()) return std::nullopt;
  // The one check that the scenario is the one that made the file: a
  // scenario edited in the provenance would judge the file by other laws.
  if (const std::string actual = Sha256Hex(*text); actual != *sha256) {
    check.Fail(FormatMessage(Tr("the scenario's text does not match its SHA-256 %s: the text's is %s"), sha256->c_str(),
                             actual.c_str()));
    return std::nullopt;
  }
  return ScenarioSource{std::move(*sha256), std::move(*text)};
}

}  // namespace

std::string_view BuildVersion() { return KOLVENTO_PROVENANCE_VERSION; }

std::string ProvenanceText(const Provenance& provenance) {
  json::Value object = json::Object(kKeys.size());
  object["program"] = kProgram;
  object["version"] = provenance.version;
  object["seed"] = provenance.seed;
  object["count"] = provenance.count;
  if (provenance.part) {
    json::Value part = json::Object(2);
    part["index"] = provenance.part->index;
    // The number of parts is written as "of"; the top-level "count" is the number of calls.
    part["of"] = provenance.part->count;
    object["part"] = std::move(part);
  } else {
    // Written as null, not left out: the reader requires every key to be present.
    object["part"] = nullptr;
  }
  object["mode"] = provenance.mode == OutputMode::kPlain ? kPlain : kRecordings;
  if (provenance.scenario) {
    json::Value scenario = json::Object(2);
    scenario["sha256"] = provenance.scenario->sha256;
    scenario["text"] = provenance.scenario->text;
    object["scenario"] = std::move(scenario);
  } else {
    object["scenario"] = nullptr;
  }
  return json::Line(object);
}

// Collects the fields in a local Provenance that is handed out only if no check failed.
ReadResult ParseProvenance(std::string_view text, std::string_view name) {
  Checker check(name);
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    // nlohmann's own words for what is wrong, as toml++'s for a scenario.
    check.Fail(FormatMessage(Tr("not valid JSON: %s"), error.what()));
    return {std::nullopt, check.error()};
  }
  if (!document.is_object()) {
    check.Fail(Tr("a provenance file holds one JSON object"));
    return {std::nullopt, check.error()};
  }
  // Comes before the lookups so that a misspelt key is named itself: "sede" gives unknown key
  // 'sede', not a missing seed.
  check.OnlyKeys(document, kKeys, "");
  Provenance provenance;
  if (const std::optional<std::string> program = check.String(check.Member(document, "program", "program"), "program");
      program && *program != kProgram) {
    check.Fail(FormatMessage(Tr("program must be \"%s\""), std::string(kProgram).c_str()));
  }
  if (std::optional<std::string> version = check.String(check.Member(document, "version", "version"), "version")) {
    provenance.version = std::move(*version);
  }
  if (const auto seed = check.Integer(check.Member(document, "seed", "seed"), "seed", 0, kMaxSeed)) {
    provenance.seed = static_cast<std::uint32_t>(*seed);
  }
  if (const auto count = check.Integer(check.Member(document, "count", "count"), "count", 1, kMaxCount)) {
    provenance.count = *count;
  }
  if (const nlohmann::json* part = check.Member(document, "part", "part");
      check.ObjectOrNull(part, "part") && !part->is_null()) {
    // An empty result here means a failure, not a whole run; the final ok() check keeps the two
    // apart.
    provenance.part = ReadPart(check, *part);
  }
  if (const std::optional<std::string> mode = check.String(check.Member(document, "mode", "mode"), "mode")) {
    if (*mode == kPlain) {
      provenance.mode = OutputMode::kPlain;
    } else if (*mode == kRecordings) {
      provenance.mode = OutputMode::kWithRecordings;
    } else {
      check.Fail(FormatMessage(Tr("%s must be one of %s"), "mode", R"("plain", "recordings")"));
    }
  }
  if (const nlohmann::json* scenario = check.Member(document, "scenario", "scenario");
      check.ObjectOrNull(scenario, "scenario") && !scenario->is_null()) {
    provenance.scenario = ReadScenario(check, *scenario);
  }
  // Catches failures from all the steps above, including those that merely left a field at its
  // default.
  if (!check.ok()) return {std::nullopt, check.error()};
  return {std::move(provenance), {}};
}

// Open and read failures return the file system's own message; the text is parsed only once it has
// been read to the end.
ReadResult ReadProvenanceFile(FileSystem& file_system, const std::string& path) {
  OpenedInput opened = file_system.OpenForReading(path);
  if (opened.file == nullptr) return {std::nullopt, opened.status.message()};
  std::string text;
  std::vector<std::uint8_t> piece(kReadPiece);
  while (true) {
    const auto read = opened.file->Read(piece);
    if (!read.status.ok()) return {std::nullopt, read.status.message()};
    // Only a count of zero ends the input; a piece shorter than the buffer does not.
    if (read.count == 0) break;
    // Takes just the bytes of this read, as the rest of the buffer may hold those of an earlier
    // one.
    text.append(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(read.count));
    // Checked after each piece, so an oversized input stops early instead of filling memory. A
    // file of exactly kMaxFileBytes is still accepted.
    if (text.size() > kMaxFileBytes) {
      return {std::nullopt, FormatMessage(Tr("%s: too large for a provenance file (more than %zu bytes)"), path.c_str(),
                                          kMaxFileBytes)};
    }
  }
  return ParseProvenance(text, path);
}

}  // namespace kolvento::provenance
