/*
 * Makes several damaged files from one reading of a source. RunDamagePass takes each checked entry
 * from the reader and hands it to Pass, which asks every output's plan for a treatment, writes the
 * result and notes in a MadeFile what differs. The size written so far doubles as the offset for
 * those notes, so each is taken before the write it describes. Tails come last, and only after a
 * source valid to its end. The outputs share one failure: the first failed write stops them all.
 */
#include "damage/damage_pass.h"

#include <algorithm>

namespace kolvento {
namespace {

struct OutputState {
  PassOutput output{};
  MadeFile made;
  std::uint64_t entries = 0;  // whole entries written
  bool ended = false;         // cut off: nothing more is written
};

// Every output of the pass, written entry by entry as each plan treats it.
class Pass {
 public:
  explicit Pass(std::span<const PassOutput> outputs) {
    for (const PassOutput& output : outputs) {
      OutputState state;
      state.output = output;
      outputs_.push_back(std::move(state));
    }
  }

  // The source's next entry, sound and whole, to each output as its plan
  // says; false once an output cannot be written.
  bool Add(const CallFileEntry& entry, OutputMode format) {
    const SourceEntry source_entry{
        .index = entry.index, .offset = entry.offset, .format = format, .record = &entry.record, .time = entry.time};
    for (OutputState& state : outputs_) {
      // Treat runs even for an output already cut off, so a plan that keeps state still sees the
      // entry; Emit then writes nothing.
      Emit(state, state.output.plan->Treat(source_entry), entry.bytes);
      if (!failure_.ok()) return false;
    }
    return true;
  }

  // After the whole source, found sound: each plan's tail.
  void Finish() {
    for (OutputState& state : outputs_) {
      if (state.ended || !failure_.ok()) continue;
      TailTreatment tail = state.output.plan->Finish();
      // The first breach stands. Its offset counts from the tail's start: with 10 entries and 3000
      // bytes written, a breach at 1 is noted as entry 11, offset 3001.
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
  // Writes the source entry `bytes` to one output as `treatment` says.
  void Emit(OutputState& state, const EntryTreatment& treatment, std::span<const std::uint8_t> bytes) {
    if (state.ended) return;
    if (treatment.breach && !state.made.violation) {
      state.made.violation = {treatment.breach->rule, state.entries + 1, state.made.size + treatment.breach->offset};
    }
    if (!treatment.inserted.empty()) {
      state.made.inserted = AddedBytes{state.made.size, treatment.inserted};
      Write(state, treatment.inserted);
    }
    // A dropped entry is not counted, so a later breach is not numbered as if the entry were in
    // the output.
    if (!treatment.keep) return;
    // With an entry of 240 bytes, a cut at 100 keeps 100 and ends the output; a cut at 300 keeps
    // all 240, fails the comparison below, and the output goes on.
    const std::uint64_t kept = treatment.cut ? std::min<std::uint64_t>(bytes.size(), *treatment.cut) : bytes.size();
    if (kept > 0) WritePatched(state, treatment, bytes.first(kept));
    if (treatment.cut && kept == *treatment.cut) {
      state.ended = true;
      state.made.cut = state.made.size;
    } else {
      ++state.entries;
    }
  }

  // Writes `bytes`, the start of their entry, with the treatment's patches
  // laid over them, and notes every byte that changes.
  void WritePatched(OutputState& state, const EntryTreatment& treatment, std::span<const std::uint8_t> bytes) {
    bool patched = false;
    for (const BytePatch& patch : treatment.patches) {
      if (patch.bytes.empty() || patch.offset >= bytes.size()) continue;
      // Copied only once a patch lands, so untouched entries are written straight from the source
      // bytes.
      if (!patched) scratch_.assign(bytes.begin(), bytes.end());
      patched = true;
      // A patch stops where the kept bytes stop: 4 bytes at 98 of a 100-byte start change only 98
      // and 99.
      const std::uint64_t patch_end = std::min<std::uint64_t>(patch.offset + patch.bytes.size(), bytes.size());
      for (std::uint64_t at = patch.offset; at < patch_end; ++at) scratch_[at] = patch.bytes[at - patch.offset];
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
      // Neighbouring changes join into one run: differences at 10, 11 and 13 give a run of two
      // bytes at 10 and one byte at 13.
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

  std::vector<OutputState> outputs_;
  ByteString scratch_;
  Status failure_ = Status::Ok();
};

}  // namespace

PassResult RunDamagePass(InputFile& source, std::span<const PassOutput> outputs,
                         const std::function<void(std::span<const std::uint8_t>)>& on_bytes, ContentRules* rules) {
  CallFileReader reader(source, rules);
  Pass pass(outputs);
  while (const CallFileEntry* entry = reader.Next()) {
    if (on_bytes) on_bytes(entry->bytes);
    if (!pass.Add(*entry, reader.outcome().format)) break;
  }
  PassResult result;
  result.read = reader.outcome();
  if (result.read.end == ReadEnd::kValid && pass.failure().ok()) pass.Finish();
  // Finish can fail to write too, so the failure is read after it.
  result.write_failure = pass.failure();
  result.made = pass.TakeMade();
  return result;
}

}  // namespace kolvento
