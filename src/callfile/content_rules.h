#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "callfile/call_kind.h"
#include "callfile/timestamp_check.h"
#include "callfile/violation.h"

namespace kolvento {

struct Entry;

// A broken promise of a record, before it is placed in the file.
struct RecordFinding {
  Rule rule;
  std::size_t offset_in_record;
  std::string message;
};

// The promises about what calls hold that a scenario sets in place of the
// default law's: when they happen, which numbers and kinds they have, and
// what holds across them (their order, how many numbers they use). A reader
// without them keeps the default law's: the range of dates, whole minutes,
// days to the 28th and the three shapes of number. Every other promise of
// the formats holds either way.
class ContentRules {
 public:
  virtual ~ContentRules() = default;

  // Whether the time and the number are judged here rather than by the
  // default law.
  virtual bool judges_time() const = 0;
  virtual bool judges_numbers() const = 0;

  // The call's time, when the timestamp keeps these promises; none when it
  // does not, which CheckTime then says.
  virtual std::optional<CallTime> SoundTime(double ole_date) const = 0;
  virtual TimestampVerdict CheckTime(double ole_date) const = 0;

  // What is wrong with a number whose text field is sound (digits only,
  // within its capacity); none when it keeps these promises. The offset is
  // the record's.
  virtual std::optional<RecordFinding> CheckNumber(std::string_view number) const = 0;
  // What is wrong with a kind from 0 to 3.
  virtual std::optional<RecordFinding> CheckKind(CallKind kind) const = 0;

  // The promises across entries, asked of each entry with a sound record,
  // in file order.
  virtual std::optional<Violation> CheckNext(const Entry& entry) = 0;
};

}  // namespace kolvento
