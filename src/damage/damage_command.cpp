#include "damage/damage_command.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "damage/background_sha256.h"
#include "damage/damage_pass.h"
#include "damage/damage_plans.h"
#include "damage/damage_texts.h"
#include "damage/entry_count.h"
#include "damage/manifest.h"
#include "damage/rule_damage.h"
#include "platform/directory_replacement.h"
#include "platform/input_files.h"
#include "platform/output_policy.h"
#include "platform/stop_signals.h"
#include "platform/stream_output.h"
#include "run/generation_run.h"
#include "scenario/scenario_file.h"
#include "synthesis/generated_calls.h"

namespace kolvento {
namespace {

constexpr const char* kCorpusManifestName = "corpus.jsonl";
constexpr const char* kManifestSuffix = ".json";

std::string JoinPath(const std::string& directory, const std::string& name) {
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

void Print(OutputFile& out, std::string_view text) {
  // A terminal that has gone away cannot be told so; the exit status still says it.
  (void)out.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// An output file on its way: the plan that makes it, and once created, the
// replacement its bytes go to.
struct Output {
  std::string path;
  std::string damage;
  std::unique_ptr<DamagePlan> plan;
  std::unique_ptr<OutputFile> file;
  bool closed = false;
};

// The source, opened once: a stored file is read again from its start, a
// pipe only once, with what was read of it before the pass (its first record)
// kept and read again.
class SourceInput final : public InputFile {
 public:
  explicit SourceInput(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

  ReadResult Read(std::span<std::uint8_t> buffer) override {
    if (replay_position_ < kept_.size()) {
      const std::size_t count = std::min(buffer.size(), kept_.size() - replay_position_);
      std::copy_n(kept_.begin() + static_cast<std::ptrdiff_t>(replay_position_), count, buffer.begin());
      replay_position_ += count;
      return {count, Status::Ok()};
    }
    ReadResult read = file_->Read(buffer);
    if (keeping_) kept_.insert(kept_.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.count));
    return read;
  }

  bool CanRewind() const override { return file_->CanRewind(); }

  Status Rewind() override {
    if (file_->CanRewind()) {
      kept_.clear();
      keeping_ = false;
      return file_->Rewind();
    }
    if (!keeping_) return InputFile::Rewind();
    keeping_ = false;
    replay_position_ = 0;
    return Status::Ok();
  }

 private:
  std::unique_ptr<InputFile> file_;
  std::vector<std::uint8_t> kept_;  // what was read before the first Rewind(), for a pipe
  bool keeping_ = true;
  std::size_t replay_position_ = 0;
};

class DamageCommand {
 public:
  DamageCommand(const DamageOptions& options, FileSystem& file_system)
      : options_(options),
        file_system_(file_system),
        standard_output_(StandardStreamOutput(file_system, StandardStream::kOutput)),
        standard_error_(StandardStreamOutput(file_system, StandardStream::kError)) {}

  int Run() {
    if (options_.show_help) {
      Print(*standard_output_, DamageHelpText());
      return kDamageDone;
    }
    if (options_.show_version) {
      Print(*standard_output_, "kolvento-damage " KOLVENTO_DAMAGE_VERSION "\n");
      return kDamageDone;
    }
    if (options_.list_rules) {
      ListRules();
      return kDamageDone;
    }
    const int status = Damage();
    if (status != kDamageDone) Abandon();
    if (status != kDamageDone && StopSignal() != 0) {
      Print(*standard_error_, "kolvento-damage: " + std::string(Tr(texts::kStopped)) + "\n");
    }
    return status;
  }

 private:
  int Damage() {
    // Before anything is opened for writing: no output may be the source.
    ForgetInputs();
    if (options_.from) DeclareInput(file_system_, *options_.from);
    if (options_.scenario_path) DeclareInput(file_system_, *options_.scenario_path);
    if (const auto refused = StandardOutputIsAnInput(file_system_)) return Refuse(refused->message());
    if (const int refused = ReadScenario(); refused != kDamageDone) return refused;
    const std::optional<OutputMode> format = SourceFormat();
    if (!format_known_) return kDamageFailed;
    if (options_.rule) {
      if (const int refused = PlanOneFile(format); refused != kDamageDone) return refused;
    } else if (const int refused = PlanCorpus(format); refused != kDamageDone) {
      return refused;
    }
    if (const int failed = CreateOutputs(); failed != kDamageDone) return failed;
    return MakeOutputs();
  }

  // A column of the rule list: `text` and spaces up to `width`, or one space
  // after a longer text, never cut.
  static std::string PaddedTo(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size() + 1), ' ');
    return text;
  }

  void ListRules() {
    std::string text;
    for (const RuleName& name : kRuleNames) {
      const RuleReach reach = ReachOf(name.rule);
      text += PaddedTo(std::string(name.id), 28);
      text += PaddedTo(texts::Formats(reach.plain, reach.with_recordings), 9);
      // The width of the longest in either language, "entries from 10".
      text += PaddedTo(texts::Entries(reach.first_entry), 17);
      text += Tr(name.summary.data());  // a whole literal, so null-terminated
      text += '\n';
    }
    // A scenario's rules, broken in files made under a scenario (--scenario).
    for (const RuleName& name : kScenarioRuleNames) {
      text += PaddedTo(std::string(name.id), 28);
      text += PaddedTo(texts::Formats(true, true), 9);
      text += PaddedTo(texts::Entries(ScenarioDamage::FirstEntry(name.rule)), 17);
      text += Tr(name.summary.data());
      text += '\n';
    }
    Print(*standard_output_, text);
  }

  // The scenario, read and checked before anything is written, and with it
  // the generated source's seed, count and format where it gives them.
  int ReadScenario() {
    seed_ = options_.seed;
    count_ = options_.count;
    recordings_ = options_.recordings;
    if (!options_.scenario_path) return kDamageDone;
    scenario::ScenarioResult read = scenario::ReadScenarioFile(file_system_, *options_.scenario_path);
    if (!read.scenario) return Refuse(read.error);
    scenario_ = std::move(read.scenario);
    scenario_sha256_ = std::move(read.sha256);
    if (!seed_) seed_ = scenario_->seed;
    if (!options_.from) {
      if (!count_ && scenario_->count) {
        if (*scenario_->count > kMaxCount) return Refuse(texts::BadCount(std::to_string(*scenario_->count)));
        count_ = static_cast<int>(*scenario_->count);
      }
      if (!options_.recordings) recordings_ = scenario_->recordings.value_or(false);
      if (!seed_ || !count_) return Refuse(Tr(texts::kScenarioSourceNeedsSeedAndCount));
    }
    if (seed_ && scenario_->numbers && scenario_->numbers->population > 0) {
      population_.emplace(*scenario_->numbers, *seed_);
    }
    scenario_damage_.emplace(*scenario_, population_ ? &*population_ : nullptr);
    return kDamageDone;
  }

  // A scenario's rules for one pass over the source; none without a scenario.
  ContentRules* FreshRules() {
    if (!scenario_) return nullptr;
    rules_.emplace(*scenario_, population_ ? &*population_ : nullptr);
    return &*rules_;
  }

  const ScenarioDamage* scenario_damage() const { return scenario_damage_ ? &*scenario_damage_ : nullptr; }

  // How messages name the source.
  std::string SourceName() const {
    if (options_.from) return *options_.from;
    return "(--seed " + std::to_string(*seed_) + " --count " + std::to_string(*count_) +
           (recordings_ ? " --recordings)" : ")");
  }

  void Error(std::string_view path, std::string_view what) {
    Print(*standard_error_, std::string(path) + Tr(texts::kError) + std::string(what) + "\n");
  }

  // The source for the next pass: a generated one is made anew, a file is
  // opened once and read again from its start.
  InputFile* OpenSource() {
    if (!options_.from) {
      const OutputMode mode = recordings_ ? OutputMode::kWithRecordings : OutputMode::kPlain;
      generated_ = scenario_
                       ? std::make_unique<GeneratedCalls>(*seed_, mode, CallRange{0, *count_}, *count_, *scenario_)
                       : std::make_unique<GeneratedCalls>(*seed_, mode, CallRange{0, *count_});
      return generated_.get();
    }
    if (source_) {
      if (Status rewound = source_->Rewind(); !rewound.ok()) {
        Error(*options_.from, Tr(texts::kCannotRead) + rewound.message());
        return nullptr;
      }
      return source_.get();
    }
    OpenedInput opened = file_system_.OpenForReading(*options_.from);
    if (!opened.file) {
      if (opened.status.stopped()) return nullptr;  // told as a stop
      Error(*options_.from, Tr(texts::kCannotRead) + opened.status.message());
      return nullptr;
    }
    source_ = std::make_unique<SourceInput>(std::move(opened.file));
    return source_.get();
  }

  // The source's format, from its first record; none when the source ends
  // inside it (the pass then says so). format_known_ is false when the source
  // cannot be read at all.
  std::optional<OutputMode> SourceFormat() {
    if (!options_.from) return recordings_ ? OutputMode::kWithRecordings : OutputMode::kPlain;
    InputFile* source = OpenSource();
    if (source == nullptr) {
      format_known_ = false;
      return std::nullopt;
    }
    Status status = Status::Ok();
    std::optional<OutputMode> format = PeekFormat(*source, status);
    if (!status.ok()) {
      Error(*options_.from, Tr(texts::kCannotRead) + status.message());
      format_known_ = false;
    }
    return format;
  }

  // The number of entries, counted in a pass of its own that checks them
  // too: an invalid source is given up at its first broken rule. None, with
  // the reason told, when it cannot be had; `refused` when the source is a
  // pipe, which cannot be read a second time.
  std::optional<std::uint64_t> CountSourceEntries(bool& refused) {
    refused = false;
    if (source_ && !source_->CanRewind()) {
      refused = true;
      Refuse(Tr(texts::kSourceReadOnce));
      return std::nullopt;
    }
    InputFile* source = OpenSource();
    if (source == nullptr) return std::nullopt;
    const EntryCount count = CountEntries(*source, FreshRules());
    if (!count.status.ok()) {
      Error(SourceName(), Tr(texts::kCannotRead) + count.status.message());
      return std::nullopt;
    }
    if (count.violation) {
      // The inspector's own line, so the two programs say the same.
      Error(SourceName(), DescribeViolation(*count.violation));
      Print(*standard_error_, "kolvento-damage: " + std::string(Tr(texts::kSourceInvalid)) + "\n");
      return std::nullopt;
    }
    return count.entries;
  }

  int Refuse(const std::string& message) {
    Print(*standard_error_, "kolvento-damage: " + message + "\n");
    return kDamageUsage;
  }

  int PlanOneFile(std::optional<OutputMode> format) {
    const Rule rule = *options_.rule;
    const std::string_view id = RuleId(rule);
    const ScenarioDamage* scenario = scenario_damage();
    if (IsScenarioRule(rule)) {
      if (format && !scenario->CanBreak(rule, *format)) return Refuse(texts::RuleNotUnderScenario(id));
    } else if (scenario && scenario->Replaces(rule)) {
      return Refuse(texts::RuleNotUnderScenario(id));
    }
    const RuleReach reach =
        IsScenarioRule(rule) ? RuleReach{true, true, ScenarioDamage::FirstEntry(rule)} : ReachOf(rule);
    if (format && !reach.Covers(*format)) return Refuse(texts::RuleNotForFormat(id, *format == OutputMode::kPlain));
    entry_ = options_.entry;
    if (entry_ && *entry_ < reach.first_entry) return Refuse(texts::RuleNotAtEntry(id, *entry_, reach.first_entry));
    if (!entry_) {
      bool refused = false;
      const std::optional<std::uint64_t> entries = CountSourceEntries(refused);
      if (!entries) return refused ? kDamageUsage : kDamageFailed;
      Mt19937Source draws(options_.entry_seed);
      entry_ = DrawEntry(rule, *entries, draws);
      if (!entry_) return Refuse(texts::NoEntryForRule(id, *entries));
    }
    const std::string path = options_.output.value_or(
        std::string(id) + std::string(OutputFileExtension(format.value_or(OutputMode::kPlain))));
    outputs_.push_back({path, std::string(id), PlanFor(rule, *entry_, scenario), nullptr});
    manifest_path_ = path + kManifestSuffix;
    return kDamageDone;
  }

  int PlanCorpus(std::optional<OutputMode> format) {
    bool refused = false;
    const std::optional<std::uint64_t> entries = CountSourceEntries(refused);
    if (!entries) return refused ? kDamageUsage : kDamageFailed;
    if (!format) return kDamageDone;  // the pass reports the cut first record
    if (*entries == 0) return Refuse(Tr(texts::kEmptySourceForCorpus));
    Mt19937Source draws(options_.entry_seed);
    Corpus corpus = CorpusFor(*format, *entries, draws, scenario_damage());
    for (const Rule rule : corpus.left_out) {
      const bool by_scenario = IsScenarioRule(rule) && !scenario_damage()->CanBreak(rule, *format);
      Print(*standard_error_,
            (by_scenario ? texts::RuleLeftOutByScenario(RuleId(rule)) : texts::RuleLeftOut(RuleId(rule))) + "\n");
    }
    const std::string& directory = *options_.corpus_directory;
    for (CorpusFile& file : corpus.files) {
      outputs_.push_back({JoinPath(directory, file.name), std::move(file.damage), std::move(file.plan), nullptr});
    }
    manifest_path_ = JoinPath(directory, kCorpusManifestName);
    return kDamageDone;
  }

  int CreateOutputs() {
    if (options_.corpus_directory) {
      CreatedDirectory created =
          CreateDirectoryReplacement(file_system_, *options_.corpus_directory, {kCorpusManifestName, "name", {}});
      if (created.refused) return Refuse(created.status.message());
      if (!created.directory) {
        Error(*options_.corpus_directory, Tr(texts::kCannotCreateDirectory) + created.status.message());
        return kDamageFailed;
      }
      corpus_ = std::move(created.directory);
    }
    for (Output& output : outputs_) {
      OpenedOutput created = OpenOutput(file_system_, WrittenPath(output.path), OutputContent::kBinary);
      if (created.refused) return Refuse(created.status.message());
      if (!created.file) {
        Error(output.path, Tr(texts::kCannotCreate) + created.status.message());
        return kDamageFailed;
      }
      output.file = std::move(created.file);
    }
    return kDamageDone;
  }

  // Where an output's bytes go: a corpus is built in the directory that
  // takes the corpus directory's place at the end.
  std::string WrittenPath(const std::string& path) const {
    if (!corpus_) return path;
    return JoinPath(corpus_->path(), FileName(path));
  }

  int MakeOutputs() {
    InputFile* source = OpenSource();
    if (source == nullptr) return kDamageFailed;
    std::vector<PassOutput> pass_outputs;
    for (Output& output : outputs_) pass_outputs.push_back({output.plan.get(), output.file.get()});
    BackgroundSha256 digest;
    std::function<void(std::span<const std::uint8_t>)> on_bytes;
    if (options_.from) on_bytes = [&digest](std::span<const std::uint8_t> bytes) { digest.Update(bytes); };
    const PassResult pass = RunDamagePass(*source, pass_outputs, on_bytes, FreshRules());

    if (!pass.write_failure.ok()) {
      Error(SourceName(), Tr(texts::kCannotWrite) + pass.write_failure.message());
      return kDamageFailed;
    }
    switch (pass.read.end) {
      case ReadEnd::kValid:
        break;
      case ReadEnd::kViolation:
        // The inspector's own line, so the two programs say the same.
        Error(SourceName(), DescribeViolation(*pass.read.violation));
        Print(*standard_error_, "kolvento-damage: " + std::string(Tr(texts::kSourceInvalid)) + "\n");
        return kDamageFailed;
      case ReadEnd::kReadFailed:
        Error(SourceName(), Tr(texts::kCannotRead) + pass.read.failure.message());
        return kDamageFailed;
    }
    if (entry_ && *entry_ > pass.read.entries) return Refuse(texts::EntryBeyondFile(*entry_, pass.read.entries));

    json::Value source_json =
        options_.from ? FileSourceJson(digest.HexDigest()) : GeneratedSourceJson(*seed_, *count_, pass.read.format);
    if (scenario_) AddScenarioToSource(source_json, scenario_sha256_, seed_);
    std::string manifest;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
      manifest += json::Line(
          ManifestObject(FileName(outputs_[i].path), source_json, outputs_[i].damage, *outputs_[i].plan, pass.made[i]));
    }
    if (const int failed = Finish(manifest); failed != kDamageDone) return failed;
    Report(pass.made);
    return kDamageDone;
  }

  static std::string FileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }

  // Gives every output its name, then the manifest, which names them all.
  // Everything is written and checked under temporary names first; the
  // renames then go through with the stop signals held back, so the files
  // and their manifest change together or not at all.
  int Finish(const std::string& manifest) {
    for (Output& output : outputs_) {
      if (Status completed = output.file->Complete(); !completed.ok()) {
        Error(output.path, Tr(texts::kCannotWrite) + completed.message());
        return kDamageFailed;
      }
    }
    OpenedOutput created = OpenOutput(file_system_, WrittenPath(manifest_path_), OutputContent::kText);
    if (created.refused) return Refuse(created.status.message());
    manifest_file_ = std::move(created.file);
    Status written =
        manifest_file_
            ? manifest_file_->Write(std::span(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size()))
            : created.status;
    if (written.ok()) written = manifest_file_->Complete();
    if (!written.ok()) {
      Error(manifest_path_, Tr(texts::kCannotWrite) + written.message());
      return kDamageFailed;
    }
    const StopSignalsHeld held;
    for (Output& output : outputs_) {
      if (Status closed = output.file->Close(); !closed.ok()) {
        Error(output.path, Tr(texts::kCannotWrite) + closed.message());
        return kDamageFailed;
      }
      output.closed = true;
    }
    if (Status closed = manifest_file_->Close(); !closed.ok()) {
      Error(manifest_path_, Tr(texts::kCannotWrite) + closed.message());
      return kDamageFailed;
    }
    if (corpus_) {
      if (Status published = corpus_->Publish(); !published.ok()) {
        Error(*options_.corpus_directory, Tr(texts::kCannotCreateDirectory) + published.message());
        return kDamageFailed;
      }
    }
    return kDamageDone;
  }

  void Report(const std::vector<MadeFile>& made) {
    if (options_.corpus_directory) {
      Print(*standard_output_, texts::CorpusWritten(outputs_.size(), *options_.corpus_directory));
      return;
    }
    const ExpectedViolation& violation = *made.front().violation;
    Print(*standard_output_,
          texts::Written(outputs_.front().path, RuleId(violation.rule), violation.entry, violation.offset));
  }

  // After a failure or a refusal: nothing of this run that is not published
  // stays behind. A file that has already taken its name is the new whole
  // file and stays: removing it would lose the old one too.
  void Abandon() {
    bool any = corpus_ != nullptr || manifest_file_ != nullptr;
    for (Output& output : outputs_) {
      if (output.file && !output.closed) {
        output.file->Discard();
        any = true;
      }
    }
    if (manifest_file_) manifest_file_->Discard();
    if (corpus_) corpus_->Discard();
    if (any) Print(*standard_error_, "kolvento-damage: " + std::string(Tr(texts::kNothingLeft)) + "\n");
  }

  const DamageOptions& options_;
  FileSystem& file_system_;
  std::unique_ptr<OutputFile> standard_output_;
  std::unique_ptr<OutputFile> standard_error_;
  bool format_known_ = true;
  std::optional<std::uint64_t> entry_;
  std::vector<Output> outputs_;
  std::string manifest_path_;
  std::unique_ptr<OutputFile> manifest_file_;
  std::unique_ptr<DirectoryOutput> corpus_;  // where a corpus is built
  std::unique_ptr<SourceInput> source_;      // a --from source, opened once
  std::unique_ptr<GeneratedCalls> generated_;
  std::optional<std::uint32_t> seed_;  // of the generated source, or of a file's run under a scenario
  std::optional<int> count_;
  bool recordings_ = false;
  std::optional<scenario::Scenario> scenario_;
  std::string scenario_sha256_;
  std::optional<PopulationIndex> population_;
  std::optional<ScenarioDamage> scenario_damage_;
  std::optional<ScenarioRules> rules_;
};

}  // namespace

int RunDamage(const DamageOptions& options, FileSystem& file_system) {
  return DamageCommand(options, file_system).Run();
}

}  // namespace kolvento
