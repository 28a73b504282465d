#pragma once

// Call files for the inspector's tests: made by the generator itself (a real
// run into memory), by a run whose every draw is scripted, or record by
// record from fields set by hand.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "callfile/call_file_reader.h"
#include "callfile/call_record.h"
#include "callfile/output_mode.h"
#include "synthesis/random_source.h"

namespace kolvento::test {

using Bytes = std::vector<std::uint8_t>;

// The file a run of `count` calls with `seed` writes.
Bytes GeneratedFile(OutputMode mode, int count, std::uint32_t seed);
// The file a run of `count` calls writes when its draws are `script`.
Bytes ScriptedFile(OutputMode mode, int count, std::vector<std::uint32_t> script);

// A record that keeps every promise, set field by field: 2004-03-07 14:05,
// code2 "12", code3 "345", value480 17, and by kind odd_code4 "4567",
// value999 998 and odd_digit 9.
CallRecord SoundRecord(CallKind kind, std::string_view number);
Bytes PlainFileOf(std::span<const CallRecord> records);
// Each record followed by its recording, by the generator's own writer.
Bytes FileWithRecordingsOf(std::vector<CallRecord> records);

// Reads a call file to its end, or to its first broken rule, and says how
// that went.
ReadOutcome ReadToEnd(InputFile& input, ContentRules* rules = nullptr);
ReadOutcome ReadToEnd(std::span<const std::uint8_t> bytes);

void PutU16(Bytes& bytes, std::size_t offset, std::uint16_t value);
void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value);
void PutF64(Bytes& bytes, std::size_t offset, double value);

}  // namespace kolvento::test
