/*
 * Builds call files in memory and reads them back. GeneratedFile and ScriptedFile drain a
 * GeneratedCalls, one fed by a seed and the other by a script; PlainFileOf and
 * FileWithRecordingsOf join records made by hand. The Put functions then overwrite single fields
 * in the finished bytes, and ReadToEnd runs a CallFileReader over the result.
 */
#include "test_support/test_call_files.h"

#include <bit>
#include <stdexcept>

#include "callfile/call_entry.h"
#include "callfile/little_endian.h"
#include "callfile/ole_date.h"
#include "platform/memory_input_file.h"
#include "synthesis/generated_calls.h"
#include "test_support/scripted_random_source.h"

namespace kolvento::test {
namespace {

Bytes ReadAll(GeneratedCalls& calls) {
  Bytes bytes;
  while (const auto entry = calls.NextEntry()) bytes.insert(bytes.end(), entry->begin(), entry->end());
  return bytes;
}

// A damaged field must still land inside the file it damages.
template <typename T>
void Put(Bytes& bytes, std::size_t offset, T value) {
  // The offset is compared first because the subtraction is unsigned: offset 12 in 10 bytes would
  // wrap to a huge remainder and pass. A four-byte value fits there at offset 6 (10 - 6 = 4) but
  // not at 7.
  if (offset > bytes.size() || bytes.size() - offset < sizeof value) throw std::out_of_range("a field past the end");
  StoreLittleEndian(bytes, offset, value);
}

}  // namespace

Bytes GeneratedFile(OutputMode mode, int count, std::uint32_t seed) {
  GeneratedCalls calls(seed, mode, {0, count});
  return ReadAll(calls);
}

Bytes ScriptedFile(OutputMode mode, int count, std::vector<std::uint32_t> script) {
  // Once the script runs out the draws are 0, while an answer beyond its bound throws out of this
  // function.
  ScriptedRandomSource source(std::move(script));
  GeneratedCalls calls(source, mode, count);
  return ReadAll(calls);
}

CallRecord SoundRecord(CallKind kind, std::string_view number) {
  CallRecord record;
  record.set_kind(kind);
  record.set_timestamp(OleTimestamp({2004, 3, 7}, 14, 5));
  record.set_text(layout::kCode2, "12");
  record.set_text(layout::kCode3, "345");
  record.set_text(layout::kNumber, number);
  record.set_u16(layout::kValue480, 17);
  // The two kind checks are independent, so a record gets the fields of each one that its kind
  // meets.
  if (IsOddKind(kind)) {
    record.set_text(layout::kOddCode4, "4567");
    record.set_u8(layout::kOddDigit, 9);
  }
  if (CarriesValue999(kind)) {
    // The value and its copy are set alike; a test that wants them to differ must change one
    // afterwards.
    record.set_u16(layout::kValue999, 998);
    record.set_u16(layout::kValue999Copy, 998);
  }
  return record;
}

Bytes PlainFileOf(std::span<const CallRecord> records) {
  Bytes bytes;
  for (const CallRecord& record : records) bytes.insert(bytes.end(), record.bytes().begin(), record.bytes().end());
  return bytes;
}

Bytes FileWithRecordingsOf(std::vector<CallRecord> records) {
  Bytes bytes;
  for (CallRecord& record : records) AppendCallEntry(record, OutputMode::kWithRecordings, bytes);
  return bytes;
}

ReadOutcome ReadToEnd(InputFile& input, ContentRules* rules) {
  CallFileReader reader(input, rules);
  // The reader does its work inside Next(), so the loop needs no body; the outcome is asked for
  // only after null has come back.
  while (reader.Next() != nullptr) {
  }
  return reader.outcome();
}

ReadOutcome ReadToEnd(std::span<const std::uint8_t> bytes) {
  MemoryInputFile input(bytes);
  return ReadToEnd(input);
}

// The parameter's type sets how many bytes are overwritten: two here, four in PutU32, eight in
// PutF64.
void PutU16(Bytes& bytes, std::size_t offset, std::uint16_t value) { Put(bytes, offset, value); }

void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value) { Put(bytes, offset, value); }

// Stored as the double's bit pattern, not converted to a whole number: 1.0 goes in as
// 0x3FF0000000000000, lowest byte first.
void PutF64(Bytes& bytes, std::size_t offset, double value) { Put(bytes, offset, std::bit_cast<std::uint64_t>(value)); }

}  // namespace kolvento::test
