#pragma once

#include <optional>
#include <string>

#include "callfile/ole_date.h"
#include "callfile/violation.h"

namespace kolvento {

// The date and time of a call: a whole minute by default, to the second or
// the millisecond under a scenario.
struct CallTime {
  CivilDate date;
  int hour;             // 0..23
  int minute;           // 0..59
  int millisecond = 0;  // of the minute, 0..59999
};

struct TimestampVerdict {
  std::optional<CallTime> time;       // set when the timestamp keeps every promise
  Rule rule = Rule::kTimestampRange;  // otherwise the promise it breaks,
  std::string problem;                // and how, in the user's language
};

// Checks that `ole_date` is the timestamp of a whole minute on a day 1..28
// from 2001-01-01 to 2010-12-28, rounded bit for bit as the call files carry
// it, and says which minute it is.
TimestampVerdict CheckTimestamp(double ole_date);

// The minute of `ole_date` when CheckTimestamp accepts it, none when it does
// not. The same answer without the words for what is wrong: the reader of a
// file of a million sound records asks this of each, and CheckTimestamp only
// of the one that breaks a rule.
std::optional<CallTime> SoundTimestamp(double ole_date);

// "2004-03-07T14:05:00": ISO 8601 local date and time, with no zone, since
// the files carry none; "2004-03-07T14:05:09.250" when it has a fraction of
// a second.
std::string IsoLocalTime(const CallTime& time);

}  // namespace kolvento
