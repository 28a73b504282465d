/*
 * Turns parsed options into damaged copies of a call file and a manifest describing them, and
 * returns the exit status. Run answers the informational options itself and leaves the rest to
 * Damage, which reads the inputs, plans the outputs, checks the room, opens the files and makes
 * one pass over the source. The steps run in that order because each uses what the earlier ones
 * stored in the members. Every output belongs to one transaction, so a step that fails just
 * returns its status and Run discards what was begun.
 */
#include "damage/damage_command.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "damage/background_sha256.h"
#include "damage/damage_pass.h"
#include "damage/damage_planning.h"
#include "damage/damage_room.h"
#include "damage/damage_run.h"
#include "damage/damage_source.h"
#include "damage/damage_texts.h"
#include "damage/manifest.h"
#include "damage/rule_list.h"
#include "platform/console.h"
#include "platform/output_transaction.h"
#include "platform/path_names.h"
#include "platform/stop_signals.h"

namespace kolvento {
namespace {

constexpr const char* kCorpusManifestName = "corpus.jsonl";

std::string FileName(const std::string& path) { return std::string(LastName(path)); }

class DamageCommand {
 public:
  DamageCommand(const DamageOptions& options, FileSystem& file_system)
      : options_(options),
        file_system_(file_system),
        console_(file_system, "kolvento-damage"),
        transaction_(file_system) {}

  int Run() {
    if (options_.show_help) {
      console_.Out(DamageHelpText());
      return kExitSuccess;
    }
    if (options_.show_version) {
      console_.Out("kolvento-damage " KOLVENTO_DAMAGE_VERSION "\n");
      return kExitSuccess;
    }
    if (options_.list_rules) {
      console_.Out(RuleListText());
      return kExitSuccess;
    }
    const int status = Damage();
    // The early returns in the steps below do no cleanup of their own; any status but success
    // comes through here to be discarded.
    if (status == kExitSuccess) return status;
    // Nothing of this run that is not published stays behind.
    transaction_.Discard();
    // A run refused before it opened an output has nothing to take back, so it doesn't mention it.
    if (opened_any_) console_.Say(Tr(texts::kNothingLeft));
    if (StopSignal() != 0) console_.Say(Tr(texts::kStopped));
    return status;
  }

 private:
  // Options, inputs, a pass over the source, then the commit.
  int Damage() {
    // Before anything is opened for writing: no output may be the source.
    if (options_.from) transaction_.DeclareInput(*options_.from);
    if (options_.scenario_path) transaction_.DeclareInput(*options_.scenario_path);
    if (options_.provenance_path) transaction_.DeclareInput(*options_.provenance_path);
    // Compares with the inputs declared above, so it has to come after them.
    if (const auto refused = transaction_.StandardOutputIsAnInput()) return console_.Refuse(refused->message());
    if (const int refused = run_.Read(file_system_, console_, options_); refused != kExitSuccess) return refused;
    // Built only now because its seed, count, part and scenario come from run_, which Read has
    // just filled.
    source_.emplace(file_system_, console_,
                    SourceOfCorpus{options_.from, run_.seed(), run_.count(), run_.part(), run_.recordings(),
                                   run_.scenario(), run_.run_known()});
    // A missing format is not in itself a failure: only readable turned false ends the run here,
    // and PlanOutputs is given the format as it is.
    bool readable = true;
    const std::optional<OutputMode> format = source_->Format(readable);
    if (!readable) return kExitFailure;
    if (const int planned = PlanOutputs(options_, format, *source_, run_, console_, planned_);
        planned != kExitSuccess) {
      return planned;
    }
    // Needs the planned files, and comes before OpenOutputs so that outputs too large for the disk
    // are refused with none of them begun.
    if (const int refused = CheckRoom(options_, planned_, run_, *source_, file_system_, console_);
        refused != kExitSuccess) {
      return refused;
    }
    if (const int failed = OpenOutputs(); failed != kExitSuccess) return failed;
    return MakeOutputs();
  }

  void Error(std::string_view path, std::string_view what) { console_.Err(texts::ErrorLine(path, what)); }

  // An output of the transaction: in the corpus, which is built beside its
  // directory and takes its place at the commit, or at its own name.
  TransactionFile Open(const std::string& path, OutputContent content) {
    // Inside a corpus only the last name of the path is passed, as corpus_ already stands for the
    // directory. corpus_ must therefore be set before the first file is opened.
    TransactionFile opened =
        corpus_ != nullptr ? transaction_.Open(*corpus_, FileName(path), content) : transaction_.Open(path, content);
    // Stays true once set, even if a later output cannot be opened.
    opened_any_ = opened_any_ || opened.file != nullptr;
    return opened;
  }

  int OpenOutputs() {
    if (options_.corpus_directory) {
      const TransactionDirectory opened =
          transaction_.OpenDirectory(*options_.corpus_directory, {kCorpusManifestName, "name", {}});
      // A refusal ends with the usage status from Refuse, while an opening that merely failed
      // gives kExitFailure; the files below are treated alike.
      if (opened.refused) return console_.Refuse(opened.status.message());
      if (!opened.directory) {
        Error(*options_.corpus_directory, Tr(texts::kCannotCreateDirectory) + opened.status.message());
        return kExitFailure;
      }
      corpus_ = opened.directory;
      opened_any_ = true;
    }
    for (const PlannedOutput& output : planned_.files) {
      const TransactionFile opened = Open(output.path, OutputContent::kBinary);
      if (opened.refused) return console_.Refuse(opened.status.message());
      if (!opened.file) {
        Error(output.path, Tr(texts::kCannotCreate) + opened.status.message());
        return kExitFailure;
      }
      // Pushed in planning order, so files_[i] is the open file of planned_.files[i]; MakeOutputs
      // and Commit rely on this pairing.
      files_.push_back(opened.file);
    }
    return kExitSuccess;
  }

  // The pass: the source read once, every output written as it goes.
  int MakeOutputs() {
    InputFile* source = source_->Open();
    if (source == nullptr) return kExitFailure;
    std::vector<PassOutput> pass_outputs;
    // The pass only borrows the plans and files: planned_ and the transaction keep them, and the
    // plans are needed again for the manifest.
    for (std::size_t i = 0; i < files_.size(); ++i) pass_outputs.push_back({planned_.files[i].plan.get(), files_[i]});
    BackgroundSha256 digest;
    std::function<void(std::span<const std::uint8_t>)> on_bytes;
    // Only a source read from a file is named by its digest. For a generated one on_bytes stays
    // empty and nothing is fed to the hash.
    if (options_.from) on_bytes = [&digest](std::span<const std::uint8_t> bytes) { digest.Update(bytes); };
    const PassResult pass = RunDamagePass(*source, pass_outputs, on_bytes, run_.FreshRules());
    if (!pass.write_failure.ok()) {
      Error(source_->Name(), Tr(texts::kCannotWrite) + pass.write_failure.message());
      return kExitFailure;
    }
    // Only a source valid to its end goes on to the manifest; the other endings return, and the
    // copies written so far are discarded.
    switch (pass.read.end) {
      case ReadEnd::kValid:
        break;
      case ReadEnd::kViolation:
        // The inspector's own line, so the two programs say the same.
        Error(source_->Name(), source_->DescribeSourceViolation(*pass.read.violation));
        console_.Say(Tr(texts::kSourceInvalid));
        return kExitFailure;
      case ReadEnd::kReadFailed:
        Error(source_->Name(), Tr(texts::kCannotRead) + pass.read.failure.message());
        return kExitFailure;
    }
    const std::optional<std::uint64_t>& entry = planned_.entry;
    // The number of entries is known only after the pass. With 12 entries, entry 12 is accepted
    // and 13 refused, though the copy has been written by then; Run discards it.
    if (entry && *entry > pass.read.entries) return console_.Refuse(texts::EntryBeyondFile(*entry, pass.read.entries));
    // HexDigest waits for the background hashing to finish, so it is asked only after the pass.
    // Without a source file, seed and count must both be set, as they are dereferenced here.
    json::Value source_json = options_.from
                                  ? FileSourceJson(digest.HexDigest())
                                  : GeneratedSourceJson(*run_.seed(), *run_.count(), run_.part(), pass.read.format);
    // Added before the loop because source_json is repeated in the manifest line of each output.
    if (run_.scenario() != nullptr) AddScenarioToSource(source_json, run_.scenario_sha256(), run_.seed());
    std::string manifest;
    for (std::size_t i = 0; i < planned_.files.size(); ++i) {
      const PlannedOutput& output = planned_.files[i];
      manifest +=
          json::Line(ManifestObject(FileName(output.path), source_json, output.damage, *output.plan, pass.made[i]));
    }
    // The report waits for the commit, so it never announces files that were not published.
    if (const int failed = Commit(manifest); failed != kExitSuccess) return failed;
    Report(pass.made);
    return kExitSuccess;
  }

  // The manifest, which names every output, then the commit: every file
  // written and checked under its temporary name first, then renamed with
  // the stop signals held back, the manifest last, the corpus directory
  // after, so the files and their manifest change together or not at all.
  int Commit(const std::string& manifest) {
    const std::string& manifest_path = planned_.manifest_path;
    // Opened after all the other outputs and kept out of files_, which stays matched to
    // planned_.files.
    const TransactionFile opened = Open(manifest_path, OutputContent::kText);
    if (opened.refused) return console_.Refuse(opened.status.message());
    // If the manifest could not be opened, the status of the opening stands in for that of the
    // write, and both failures share one message.
    const Status written =
        opened.file != nullptr
            ? opened.file->Write(std::span(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size()))
            : opened.status;
    if (!written.ok()) {
      Error(manifest_path, Tr(texts::kCannotWrite) + written.message());
      return kExitFailure;
    }
    const CommitResult committed = transaction_.Commit();
    if (committed.ok()) return kExitSuccess;
    // Only a corpus run opens a directory, so corpus_directory has a value here.
    if (committed.directory != nullptr) {
      Error(*options_.corpus_directory, Tr(texts::kCannotCreateDirectory) + committed.status.message());
      return kExitFailure;
    }
    // Starts as the manifest, which has no place in files_; if the failed file is files_[1], the
    // name becomes the path of planned_.files[1].
    std::string name = manifest_path;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (files_[i] == committed.file) name = planned_.files[i].path;
    }
    Error(name, Tr(texts::kCannotWrite) + committed.status.message());
    return kExitFailure;
  }

  void Report(const std::vector<MadeFile>& made) {
    if (options_.corpus_directory) {
      console_.Out(texts::CorpusWritten(planned_.files.size(), *options_.corpus_directory));
      return;
    }
    // Without a corpus only the first file is reported, and it must have a violation, as this
    // dereferences it.
    const ExpectedViolation& violation = *made.front().violation;
    console_.Out(
        texts::Written(planned_.files.front().path, RuleId(violation.rule), violation.entry, violation.offset));
  }

  // Held by reference, like the file system, so both must outlive the command.
  const DamageOptions& options_;
  FileSystem& file_system_;
  Console console_;
  OutputTransaction transaction_;
  bool opened_any_ = false;  // an output was opened, so abandoning the run takes something back
  DamageRun run_;
  std::optional<DamageSource> source_;
  DamageOutputs planned_;
  // Not owned: these pointers, like corpus_, are good only as long as transaction_ keeps what they
  // point to.
  std::vector<OutputFile*> files_;     // the transaction's, one for each planned file
  DirectoryOutput* corpus_ = nullptr;  // where a corpus is built: the transaction's
};

}  // namespace

// Each call makes a new command, so no plan, open file or flag carries over from one run to the
// next.
int RunDamage(const DamageOptions& options, FileSystem& file_system) {
  return DamageCommand(options, file_system).Run();
}

}  // namespace kolvento
