/*
 * Opens or generates the source the damage tool works on and hands it out again for each pass.
 * Where Format() and CountEntries() have to read, they do so through Open() and leave the source
 * moved on, so the caller calls Open() again to start a pass. The pointer it returns stays owned
 * by this object. Read failures are told here on the console, so callers need not word them.
 */
#include "damage/damage_source.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "callfile/record_check.h"
#include "conformance/scenario_hint.h"
#include "damage/damage_texts.h"
#include "damage/entry_count.h"

namespace kolvento {

// A source opened once: a stored file is read again from its start, a pipe
// only once, with what was read of it before the pass (its first record)
// kept and read again.
class DamageSource::StoredOrPiped final : public InputFile {
 public:
  explicit StoredOrPiped(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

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

  // A stored file goes back by itself, so its kept bytes are dropped; left in place they would be
  // given out ahead of the file's own. A pipe has one rewind, which ends the keeping and starts
  // the replay at byte 0. A second one goes to InputFile::Rewind().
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

DamageSource::DamageSource(FileSystem& file_system, Console& console, SourceOfCorpus source)
    : file_system_(file_system), console_(console), source_(std::move(source)) {}

// Defined here because deleting file_ needs the complete StoredOrPiped, which only this file has.
DamageSource::~DamageSource() = default;

// A generated source must have its seed and count set, since both are dereferenced. Seed 7, count
// 100, part 2 of 4 and recordings give "(--seed 7 --count 100 --part 2/4 --recordings)".
std::string DamageSource::Name() const {
  if (source_.from) return *source_.from;
  return "(--seed " + std::to_string(*source_.seed) + " --count " + std::to_string(*source_.count) +
         (source_.part ? " --part " + std::to_string(source_.part->index) + "/" + std::to_string(source_.part->count)
                       : "") +
         (source_.recordings ? " --recordings)" : ")");
}

InputFile* DamageSource::Open() {
  if (!source_.from) {
    const OutputMode mode = source_.recordings ? OutputMode::kWithRecordings : OutputMode::kPlain;
    const CallRange range = source_.part ? CallsOfPart(*source_.count, *source_.part) : CallRange{0, *source_.count};
    // The assignment destroys the calls made for the previous pass, so a pointer from an earlier
    // Open() must no longer be used.
    generated_ = source_.scenario != nullptr
                     ? std::make_unique<GeneratedCalls>(*source_.seed, mode, range, *source_.count, *source_.scenario)
                     : std::make_unique<GeneratedCalls>(*source_.seed, mode, range);
    return generated_.get();
  }
  if (file_) {
    if (Status rewound = file_->Rewind(); !rewound.ok()) {
      console_.Err(texts::ErrorLine(*source_.from, Tr(texts::kCannotRead) + rewound.message()));
      return nullptr;
    }
    return file_.get();
  }
  OpenedInput opened = file_system_.OpenForReading(*source_.from);
  if (!opened.file) {
    if (opened.status.stopped()) return nullptr;  // told as a stop
    console_.Err(texts::ErrorLine(*source_.from, Tr(texts::kCannotRead) + opened.status.message()));
    return nullptr;
  }
  file_ = std::make_unique<StoredOrPiped>(std::move(opened.file));
  return file_.get();
}

// For a pipe this uses up the single rewind: the next Open() gives the first record again, so call
// this once at most, before the pass itself.
std::optional<OutputMode> DamageSource::Format(bool& readable) {
  readable = true;
  if (!source_.from) return source_.recordings ? OutputMode::kWithRecordings : OutputMode::kPlain;
  InputFile* source = Open();
  if (source == nullptr) {
    readable = false;
    return std::nullopt;
  }
  Status status = Status::Ok();
  std::optional<OutputMode> format = PeekFormat(*source, status);
  if (!status.ok()) {
    console_.Err(texts::ErrorLine(*source_.from, Tr(texts::kCannotRead) + status.message()));
    readable = false;
  }
  return format;
}

std::string DamageSource::DescribeSourceViolation(const Violation& violation) const {
  return source_.run_known ? DescribeViolation(violation) : DescribeViolationWithoutScenario(violation);
}

std::optional<std::uint64_t> DamageSource::CountEntries(ContentRules* rules, bool& refused) {
  refused = false;
  // A generated plain source holds an entry per call, each made sound: no
  // pass needed (at a billion calls, one of minutes). With recordings it
  // holds only the calls of kinds 0 and 1.
  if (!source_.from && !source_.recordings) return counted_entries_ = static_cast<std::uint64_t>(*source_.count);
  // Only an opened file can be known as a pipe, so Format() or Open() has to come before this.
  // Refusing ahead of Open() leaves the pipe's rewind for a pass that needs no count.
  if (file_ && !file_->CanRewind()) {
    refused = true;
    console_.Refuse(Tr(texts::kSourceReadOnce));
    return std::nullopt;
  }
  InputFile* source = Open();
  if (source == nullptr) return std::nullopt;
  // Qualified, since the plain name would find this member function.
  const EntryCount count = kolvento::CountEntries(*source, rules);
  if (!count.status.ok()) {
    console_.Err(texts::ErrorLine(Name(), Tr(texts::kCannotRead) + count.status.message()));
    return std::nullopt;
  }
  if (count.violation) {
    // The inspector's own line, so the two programs say the same.
    console_.Err(texts::ErrorLine(Name(), DescribeSourceViolation(*count.violation)));
    console_.Say(Tr(texts::kSourceInvalid));
    return std::nullopt;
  }
  return counted_entries_ = count.entries;
}

}  // namespace kolvento
