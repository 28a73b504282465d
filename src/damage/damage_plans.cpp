#include "damage/damage_plans.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "callfile/call_entry.h"
#include "callfile/recording_format.h"
#include "damage/rule_damage.h"

namespace kolvento {
namespace {

// The DOS end-of-file mark that old copying tools append.
constexpr std::uint8_t kEndOfFileMark = 0x1A;
// A file allocated ahead in blocks of 4 KiB, its last block never written.
constexpr std::size_t kZeroTailSize = 4096;
constexpr std::uint64_t kCutInRecord = 100;
constexpr std::uint64_t kCutInWavHeader = 20;

// Where a copy that stopped short ends: inside the last entry's record, its
// WAV header, or the second digit's clip of its recording.
enum class CutPlace { kInRecord, kInWavHeader, kInClip };

class CutPlan final : public DamagePlan {
 public:
  CutPlan(CutPlace place, std::uint64_t entry) : place_(place), entry_(entry) {}

  EntryTreatment Treat(const SourceEntry& entry) override {
    if (entry.index != entry_) return {};
    std::uint64_t at = layout::kRecordSize;
    Rule rule = Rule::kIncompleteRecording;
    switch (place_) {
      case CutPlace::kInRecord:
        at = kCutInRecord;
        rule = Rule::kIncompleteRecord;
        break;
      case CutPlace::kInWavHeader:
        at += kCutInWavHeader;
        break;
      case CutPlace::kInClip: {
        const std::string_view number = entry.record->number();
        at += kRecordingHeaderSize + DigitClipLength(number[0] - '0') + DigitClipLength(number[1] - '0') / 2;
        break;
      }
    }
    return EntryTreatment::CutAt(at, rule);
  }

  std::uint64_t EstimatedSize(const SourceSize& source) const override {
    std::uint64_t within = kCutInRecord;
    if (place_ == CutPlace::kInWavHeader) within = layout::kRecordSize + kCutInWavHeader;
    if (place_ == CutPlace::kInClip) {
      std::uint64_t clips = 0;
      for (const std::size_t length : kDigitClipLengths) clips += length;
      within = layout::kRecordSize + kRecordingHeaderSize + clips * 3 / (2 * kDigitClipLengths.size());
    }
    return source.Before(entry_) + within;
  }

 private:
  CutPlace place_;
  std::uint64_t entry_;
};

// Bytes after the last entry: a reader that trusts the size of the file
// finds the start of a record that is not there.
class AppendPlan final : public DamagePlan {
 public:
  AppendPlan(ByteString bytes, Breach breach) : bytes_(std::move(bytes)), breach_(breach) {}
  EntryTreatment Treat(const SourceEntry& /*entry*/) override { return {}; }
  TailTreatment Finish() override { return {bytes_, breach_}; }
  std::uint64_t EstimatedSize(const SourceSize& source) const override { return source.bytes + bytes_.size(); }

 private:
  ByteString bytes_;
  Breach breach_;
};

// The record of the entry before which it is inserted, as the other format
// would carry it: with its recording's length in a plain file, with 0 in a
// file with recordings. Never before entry 1, whose record decides the
// format; a source of one entry gets it after that entry.
class OtherFormatRecordPlan final : public DamagePlan {
 public:
  explicit OtherFormatRecordPlan(std::uint64_t entry) : entry_(entry) {}

  EntryTreatment Treat(const SourceEntry& entry) override {
    last_ = *entry.record;
    format_ = entry.format;
    if (entry.index != entry_) return {};
    return EntryTreatment::InsertedBefore(Foreign(), Breach{RuleFor(), layout::kRecordingLength});
  }

  TailTreatment Finish() override {
    if (inserted_) return {};
    return {Foreign(), Breach{RuleFor(), layout::kRecordingLength}};
  }

  std::uint64_t EstimatedSize(const SourceSize& source) const override { return source.bytes + layout::kRecordSize; }

 private:
  ByteString Foreign() {
    inserted_ = true;
    CallRecord record = last_;
    record.set_recording_length(format_ == OutputMode::kPlain ? RecordingLength(record.number()) : 0);
    return {record.bytes().begin(), record.bytes().end()};
  }
  Rule RuleFor() const {
    return format_ == OutputMode::kPlain ? Rule::kRecordingLengthInPlain : Rule::kRecordingLength;
  }

  std::uint64_t entry_;
  CallRecord last_;
  OutputMode format_ = OutputMode::kPlain;
  bool inserted_ = false;
};

// Valid files made of parts of the source.
class EmptyFilePlan final : public DamagePlan {
 public:
  EntryTreatment Treat(const SourceEntry& /*entry*/) override { return EntryTreatment::Dropped(); }
  bool ListsEdits() const override { return false; }
  std::uint64_t EstimatedSize(const SourceSize& /*source*/) const override { return 0; }
};

class SingleCallPlan final : public DamagePlan {
 public:
  EntryTreatment Treat(const SourceEntry& entry) override {
    return entry.index == 1 ? EntryTreatment{} : EntryTreatment::Dropped();
  }
  bool ListsEdits() const override { return false; }
  void Describe(json::Value& manifest) const override { manifest["source_entries"] = json::Value::array({1}); }
  std::uint64_t EstimatedSize(const SourceSize& source) const override { return source.MeanEntry(); }
};

// Three entries made from the first: its record with a number of each shape
// ("19" and 3 digits, 9 digits, "00" and 11 digits) made of its own digits,
// and in the file with recordings the recording of that number.
class ThreeShapesPlan final : public DamagePlan {
 public:
  EntryTreatment Treat(const SourceEntry& entry) override {
    if (entry.index != 1) return EntryTreatment::Dropped();
    const std::string_view digits = entry.record->number();
    const auto cycled = [digits](std::size_t count) {
      std::string out;
      for (std::size_t i = 0; i < count; ++i) out += digits[i % digits.size()];
      return out;
    };
    numbers_ = {"19" + cycled(3), cycled(9), "00" + cycled(11)};
    EntryTreatment treatment = EntryTreatment::Dropped();
    for (const std::string& number : numbers_) {
      CallRecord record = *entry.record;
      record.set_text(layout::kNumber, number);
      AppendCallEntry(record, entry.format, treatment.inserted);
    }
    return treatment;
  }
  bool ListsEdits() const override { return false; }
  void Describe(json::Value& manifest) const override {
    manifest["source_entries"] = json::Value::array({1});
    manifest["numbers"] = numbers_;
  }
  std::uint64_t EstimatedSize(const SourceSize& source) const override { return 3 * source.MeanEntry(); }

 private:
  std::vector<std::string> numbers_;
};

CorpusFile File(std::string damage, OutputMode format, std::unique_ptr<DamagePlan> plan) {
  std::string name = damage + std::string(OutputFileExtension(format));
  return {std::move(name), std::move(damage), std::move(plan)};
}

}  // namespace

EntryTreatment RulePlan::Treat(const SourceEntry& entry) {
  return entry.index == entry_ ? DamageEntry(rule_, entry) : EntryTreatment{};
}

std::uint64_t RulePlan::EstimatedSize(const SourceSize& source) const {
  // A file cut short ends in the damaged entry: half its record, or its
  // record and half its recording.
  if (rule_ == Rule::kIncompleteRecord) return source.Before(entry_) + layout::kRecordSize / 2;
  if (rule_ == Rule::kIncompleteRecording) {
    return source.Before(entry_) + layout::kRecordSize / 2 + source.MeanEntry() / 2;
  }
  return source.bytes;
}

std::uint64_t EstimatedTotalSize(std::span<const DamagePlan* const> plans, const SourceSize& source) {
  std::uint64_t bytes = 0;
  for (const DamagePlan* plan : plans) bytes += plan->EstimatedSize(source);
  return bytes;
}

std::optional<std::uint64_t> DrawEntry(Rule rule, std::uint64_t entries, RandomSource& entry_draws) {
  const std::uint64_t first =
      static_cast<std::size_t>(rule) < kRuleCount ? ReachOf(rule).first_entry : ScenarioDamage::FirstEntry(rule);
  if (entries < first) return std::nullopt;
  const std::uint64_t span = std::min<std::uint64_t>(entries - first + 1, UINT32_MAX);
  return first + entry_draws.Draw(static_cast<std::uint32_t>(span));
}

std::unique_ptr<DamagePlan> PlanFor(Rule rule, std::uint64_t entry, const ScenarioDamage* scenario) {
  if (static_cast<std::size_t>(rule) < kRuleCount) return std::make_unique<RulePlan>(rule, entry);
  return std::make_unique<ScenarioRulePlan>(*scenario, rule, entry);
}

Corpus CorpusFor(OutputMode format, std::uint64_t entries, RandomSource& entry_draws, const ScenarioDamage* scenario) {
  Corpus corpus;
  for (const RuleName& name : kRuleNames) {
    if (!ReachOf(name.rule).Covers(format) || (scenario && scenario->Replaces(name.rule))) continue;
    const std::optional<std::uint64_t> entry = DrawEntry(name.rule, entries, entry_draws);
    if (!entry) {
      corpus.left_out.push_back(name.rule);
      continue;
    }
    corpus.files.push_back(File(std::string(name.id), format, std::make_unique<RulePlan>(name.rule, *entry)));
  }
  if (scenario) {
    for (const RuleName& name : kScenarioRuleNames) {
      const std::optional<std::uint64_t> entry =
          scenario->CanBreak(name.rule, format) ? DrawEntry(name.rule, entries, entry_draws) : std::nullopt;
      if (!entry) {
        corpus.left_out.push_back(name.rule);
        continue;
      }
      corpus.files.push_back(
          File(std::string(name.id), format, std::make_unique<ScenarioRulePlan>(*scenario, name.rule, *entry)));
    }
  }

  const bool recordings = format == OutputMode::kWithRecordings;
  corpus.files.push_back(File("cut-in-record", format, std::make_unique<CutPlan>(CutPlace::kInRecord, entries)));
  if (recordings) {
    corpus.files.push_back(
        File("cut-in-wav-header", format, std::make_unique<CutPlan>(CutPlace::kInWavHeader, entries)));
    corpus.files.push_back(File("cut-in-clip", format, std::make_unique<CutPlan>(CutPlace::kInClip, entries)));
  }
  // One byte more than a whole number of entries: the start of a record that
  // ends at once. A zero-filled record: kind 0 and every reserved byte are
  // sound, and the timestamp 0.0 is the first thing wrong.
  corpus.files.push_back(
      File("trailing-bytes", format,
           std::make_unique<AppendPlan>(ByteString{kEndOfFileMark}, Breach{Rule::kIncompleteRecord, 1})));
  corpus.files.push_back(
      File("zero-tail", format,
           std::make_unique<AppendPlan>(
               ByteString(kZeroTailSize, 0),
               scenario ? scenario->ZeroRecordBreach(format) : Breach{Rule::kTimestampRange, layout::kTimestamp})));
  corpus.files.push_back(File("other-format-record", format,
                              std::make_unique<OtherFormatRecordPlan>(std::max<std::uint64_t>(2, entries / 2 + 1))));

  corpus.files.push_back(File("valid-empty", OutputMode::kWithRecordings, std::make_unique<EmptyFilePlan>()));
  corpus.files.push_back(File("valid-single-call", format, std::make_unique<SingleCallPlan>()));
  // A scenario's numbers are its patterns', not the three shapes.
  if (!(scenario && scenario->scenario().numbers)) {
    corpus.files.push_back(File("valid-three-shapes", format, std::make_unique<ThreeShapesPlan>()));
  }
  return corpus;
}

}  // namespace kolvento
