#include "damage/damage_pass.h"

#include <algorithm>

namespace kolvento {
namespace {

// The treatments of one source entry, one per output, until its bytes are
// written.
struct PendingEntry {
  std::uint64_t begin;
  std::uint64_t end;
  std::vector<EntryTreatment> treatments;
};

struct OutputState {
  PassOutput output{};
  MadeFile made;
  std::uint64_t entries = 0;      // whole entries written
  std::uint64_t entry_start = 0;  // where the current entry's bytes began
  bool ended = false;             // cut off: nothing more is written
};

// The source as the walk reads it, with every byte also handed to the
// outputs once the plans have treated its entry.
class Pass final : public InputFile, public EntryVisitor {
 public:
  Pass(InputFile& source, std::span<const PassOutput> outputs,
       const std::function<void(std::span<const std::uint8_t>)>& on_bytes)
      : source_(source), on_bytes_(on_bytes) {
    for (const PassOutput& output : outputs) {
      OutputState state;
      state.output = output;
      outputs_.push_back(std::move(state));
    }
  }

  ReadResult Read(std::span<std::uint8_t> buffer) override {
    Flush(covered_);
    if (!failure_.ok()) return {0, failure_};
    ReadResult read = source_.Read(buffer);
    if (read.count > 0) {
      const auto fresh = buffer.first(read.count);
      held_.insert(held_.end(), fresh.begin(), fresh.end());
      read_ += read.count;
      if (on_bytes_) on_bytes_(fresh);
    }
    return read;
  }

  Status OnRecord(const Entry& entry) override {
    if (entry.index == 1) format_ = FormatOfFirstRecord(entry.record);
    const SourceEntry source_entry{
        .index = entry.index, .offset = entry.offset, .format = format_, .record = &entry.record, .time = entry.time};
    PendingEntry pending{entry.offset, entry.offset + source_entry.size(), {}};
    for (OutputState& state : outputs_) pending.treatments.push_back(state.output.plan->Treat(source_entry));
    covered_ = pending.end;
    pending_.push_back(std::move(pending));
    return Status::Ok();
  }

  // After a walk that found the source sound: the rest of the bytes, then
  // each plan's tail.
  void Finish() {
    Flush(read_);
    for (OutputState& state : outputs_) {
      if (state.ended || !failure_.ok()) continue;
      TailTreatment tail = state.output.plan->Finish();
      if (tail.breach && !state.made.violation) {
        state.made.violation = {tail.breach->rule, state.entries + 1, state.made.size + tail.breach->offset};
      }
      if (!tail.appended.empty()) {
        state.made.appended = AddedBytes{state.made.size, tail.appended};
        Write(state, tail.appended);
      }
    }
  }

  const Status& failure() const { return failure_; }
  std::vector<MadeFile> TakeMade() {
    std::vector<MadeFile> made;
    for (OutputState& state : outputs_) made.push_back(std::move(state.made));
    return made;
  }

 private:
  // Writes every held byte below `limit` whose entry has been treated.
  void Flush(std::uint64_t limit) {
    limit = std::min(limit, read_);
    while (!pending_.empty() && flushed_ < limit && failure_.ok()) {
      const PendingEntry& entry = pending_.front();
      const std::uint64_t end = std::min(entry.end, limit);
      for (std::size_t i = 0; i < outputs_.size() && failure_.ok(); ++i) {
        Emit(outputs_[i], entry, entry.treatments[i], flushed_, end);
      }
      flushed_ = end;
      if (end == entry.end) pending_.pop_front();
    }
    // Drop what every output has; what is left is at most the part of the
    // source read ahead of the walk.
    const auto done = static_cast<std::ptrdiff_t>(flushed_ - (read_ - held_.size()));
    held_.erase(held_.begin(), held_.begin() + done);
  }

  std::span<const std::uint8_t> Held(std::uint64_t begin, std::uint64_t end) const {
    const std::uint64_t first_held = read_ - held_.size();
    return std::span(held_).subspan(begin - first_held, end - begin);
  }

  // Writes the part [begin, end) of the source entry to one output.
  void Emit(OutputState& state, const PendingEntry& entry, const EntryTreatment& treatment, std::uint64_t begin,
            std::uint64_t end) {
    if (state.ended) return;
    if (begin == entry.begin) {
      state.entry_start = state.made.size;
      if (treatment.breach && !state.made.violation) {
        state.made.violation = {treatment.breach->rule, state.entries + 1,
                                state.entry_start + treatment.breach->offset};
      }
      if (!treatment.inserted.empty()) {
        state.made.inserted = AddedBytes{state.made.size, treatment.inserted};
        Write(state, treatment.inserted);
      }
    }
    if (!treatment.keep) return;
    const std::uint64_t from = begin - entry.begin;
    std::uint64_t to = end - entry.begin;
    if (treatment.cut) to = std::min(to, *treatment.cut);
    if (from < to) WritePatched(state, treatment, from, Held(begin, begin + (to - from)));
    if (treatment.cut && to == *treatment.cut) {
      state.ended = true;
      state.made.cut = state.made.size;
    } else if (end == entry.end) {
      ++state.entries;
    }
  }

  // Writes `bytes`, which sit at `from` in their entry, with the treatment's
  // patches laid over them, and notes every byte that changes.
  void WritePatched(OutputState& state, const EntryTreatment& treatment, std::uint64_t from,
                    std::span<const std::uint8_t> bytes) {
    const std::uint64_t to = from + bytes.size();
    bool patched = false;
    for (const BytePatch& patch : treatment.patches) {
      const std::uint64_t patch_end = patch.offset + patch.bytes.size();
      if (patch_end <= from || patch.offset >= to) continue;
      if (!patched) scratch_.assign(bytes.begin(), bytes.end());
      patched = true;
      for (std::uint64_t at = std::max(from, patch.offset); at < std::min(to, patch_end); ++at) {
        scratch_[at - from] = patch.bytes[at - patch.offset];
      }
    }
    if (!patched) {
      Write(state, bytes);
      return;
    }
    NoteChanges(state, state.made.size, bytes, scratch_);
    Write(state, scratch_);
  }

  static void NoteChanges(OutputState& state, std::uint64_t offset, std::span<const std::uint8_t> old_bytes,
                          std::span<const std::uint8_t> new_bytes) {
    std::vector<ByteChange>& changes = state.made.changes;
    for (std::size_t i = 0; i < old_bytes.size(); ++i) {
      if (old_bytes[i] == new_bytes[i]) continue;
      const std::uint64_t at = offset + i;
      if (changes.empty() || changes.back().offset + changes.back().old_bytes.size() != at) {
        changes.push_back({at, {}, {}});
      }
      changes.back().old_bytes.push_back(old_bytes[i]);
      changes.back().new_bytes.push_back(new_bytes[i]);
    }
  }

  void Write(OutputState& state, std::span<const std::uint8_t> bytes) {
    if (!failure_.ok()) return;
    failure_ = state.output.file->Write(bytes);
    state.made.size += bytes.size();
  }

  InputFile& source_;
  const std::function<void(std::span<const std::uint8_t>)>& on_bytes_;
  std::vector<OutputState> outputs_;
  std::deque<PendingEntry> pending_;
  ByteString held_;  // the source's bytes from read_ - held_.size() to read_
  ByteString scratch_;
  std::uint64_t read_ = 0;     // source bytes read so far
  std::uint64_t flushed_ = 0;  // source bytes every output has been given
  std::uint64_t covered_ = 0;  // source bytes whose entry has been treated
  OutputMode format_ = OutputMode::kPlain;
  Status failure_ = Status::Ok();
};

}  // namespace

PassResult RunDamagePass(InputFile& source, std::span<const PassOutput> outputs,
                         const std::function<void(std::span<const std::uint8_t>)>& on_bytes, ContentRules* rules) {
  Pass pass(source, outputs, on_bytes);
  PassResult result;
  result.walk = WalkCallFile(pass, pass, rules);
  if (result.walk.end == WalkEnd::kValid) pass.Finish();
  result.write_failure = pass.failure();
  result.made = pass.TakeMade();
  return result;
}

}  // namespace kolvento
