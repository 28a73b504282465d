/*
 * Judges calls read from a file by the promises of a scenario. The constructor copies the
 * scenario's tables into optional members, and a member left empty means that its table is not
 * judged here. A timestamp goes through SoundTime for a quick answer or through CheckTime for a
 * message and a rule; both count in whole milliseconds, with MillisecondOf and CallTimeOf as the
 * way there and back. CheckNumber and CheckKind look at one value by itself. CheckNext alone
 * carries state from call to call, so it needs the entries in file order and a fresh object for
 * each file.
 */
#include "conformance/scenario_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "callfile/ole_date.h"
#include "callfile/record_layout.h"
#include "l10n/messages.h"

namespace kolvento {
namespace {

// Every digit of the binary64 value, with the user's decimal mark.
std::string Shown(double value) { return FormatMessage("%.17g", value); }

std::string Iso(std::int64_t millisecond) { return IsoLocalTime(CallTimeOf(millisecond)); }

// The verdict has no time, which is what marks the timestamp as refused.
TimestampVerdict Broken(Rule rule, std::string problem) { return {std::nullopt, rule, std::move(problem)}; }

std::string StepProblem(scenario::TimeStep step, const std::string& time) {
  switch (step) {
    case scenario::TimeStep::kMinute:
      return FormatMessage(Tr("timestamp %s is not a whole minute, the scenario's step"), time.c_str());
    case scenario::TimeStep::kSecond:
      return FormatMessage(Tr("timestamp %s is not a whole second, the scenario's step"), time.c_str());
    // Leaves the switch for the return below it, which also gives the function a result after the
    // switch.
    case scenario::TimeStep::kMillisecond:
      break;
  }
  return FormatMessage(Tr("timestamp %s is not a whole millisecond"), time.c_str());
}

}  // namespace

// Here `millisecond` counts from midnight, so the day is all that has to be added.
std::int64_t MillisecondOf(const scenario::LocalTime& time) {
  return OleDayNumber({time.year, time.month, time.day}) * kMillisecondsPerDay + time.millisecond;
}

// Here `millisecond` counts within the minute and includes the seconds, so hour and minute are
// added apart from it.
std::int64_t MillisecondOf(const CallTime& time) {
  return OleDayNumber(time.date) * kMillisecondsPerDay + std::int64_t{time.hour} * 3600000 +
         std::int64_t{time.minute} * 60000 + time.millisecond;
}

// The inverse of MillisecondOf for a CallTime, for values from 0 up, as division rounds toward
// zero. For 52265250 ms into a day, the hour is 14, the minute 871 % 60 = 31, and the rest 5250
// ms, so 14:31:05.250.
CallTime CallTimeOf(std::int64_t millisecond) {
  const std::int64_t day = millisecond / kMillisecondsPerDay;
  const auto of_day = static_cast<int>(millisecond % kMillisecondsPerDay);
  return {CivilFromOleDay(day), of_day / 3600000, of_day / 60000 % 60, of_day % 60000};
}

// The scenario is copied from and need not outlive the rules, but `population` is kept as a
// pointer and must.
ScenarioRules::ScenarioRules(const scenario::Scenario& scenario, const PopulationIndex* population)
    : population_(population) {
  if (scenario.time) {
    const scenario::TimeLaw& law = *scenario.time;
    time_ = Time{MillisecondOf(law.from),
                 MillisecondOf(law.to),
                 law.step,
                 scenario::TickMilliseconds(law.step),
                 law.hours,
                 law.weekdays,
                 law.order == scenario::TimeOrder::kChronological};
  }
  if (scenario.numbers) {
    Numbers numbers{scenario.numbers->digits, {}, scenario.numbers->population};
    for (const scenario::NumberPattern& pattern : scenario.numbers->patterns) {
      // A pattern of weight 0 makes no calls, so a number that fits no other pattern is refused as
      // one of no pattern.
      if (pattern.weight > 0) numbers.patterns.push_back(pattern.pattern);
    }
    numbers_ = std::move(numbers);
  }
  if (scenario.kinds) kinds_ = scenario.kinds->weights;
}

// Makes the same tests as CheckTime without building any text. The two must accept the same
// timestamps, so a change to one needs the same change in the other. Call it only when
// judges_time() is true, as `time_` is used unchecked.
std::optional<CallTime> ScenarioRules::SoundTime(double ole_date) const {
  const std::optional<std::int64_t> millisecond = MillisecondOfOleTimestamp(ole_date);
  // The remainder is taken of the whole count, not of the time of day. That comes to the same, as
  // a day is a whole number of minutes.
  if (!millisecond || *millisecond < time_->from || *millisecond > time_->to || *millisecond % time_->tick != 0) {
    return std::nullopt;
  }
  const CallTime time = CallTimeOf(*millisecond);
  const int weekday = OleWeekday(*millisecond / kMillisecondsPerDay);
  // Written as "not above 0" so that a NaN weight would refuse the call too.
  if (!(time_->hours[static_cast<std::size_t>(time.hour)] > 0 &&
        time_->weekdays[static_cast<std::size_t>(weekday)] > 0)) {
    return std::nullopt;
  }
  return time;
}

// Names the first promise broken, in the order exact millisecond, span, step, hour, weekday. A
// call on a Sunday at 03:00, with both weights 0, is reported for its hour. Needs judges_time(),
// as SoundTime does.
TimestampVerdict ScenarioRules::CheckTime(double ole_date) const {
  const std::string span = FormatMessage(Tr("from %s to %s"), Iso(time_->from).c_str(), Iso(time_->to).c_str());
  const std::optional<std::int64_t> millisecond = MillisecondOfOleTimestamp(ole_date);
  if (!millisecond) {
    // Written so that NaN is outside too.
    const bool within_days = ole_date >= 0 && ole_date < static_cast<double>(OleDayNumber({10000, 1, 1}));
    // Such a value may have no calendar date, and casting NaN or a huge double to an integer is
    // undefined, so the raw number is shown and the rounding below is not reached.
    if (!within_days) {
      return Broken(Rule::kScenarioTimeWindow, FormatMessage(Tr("timestamp %s is outside the scenario's span, %s"),
                                                             Shown(ole_date).c_str(), span.c_str()));
    }
    // The day and its fraction are rounded apart. A fraction that rounds up to a full day carries
    // into the next day's midnight through the sum.
    const double day = std::floor(ole_date);
    const auto nearest = static_cast<std::int64_t>(day) * kMillisecondsPerDay +
                         std::llround((ole_date - day) * static_cast<double>(kMillisecondsPerDay));
    // Both numbers are shown to 17 digits, since with fewer they could look the same.
    return Broken(Rule::kTimestampRounding,
                  FormatMessage(Tr("timestamp %s is nearly %s, but not the same binary64 number as that "
                                   "millisecond (%s)"),
                                Shown(ole_date).c_str(), Iso(nearest).c_str(),
                                Shown(OleTimestampOfMillisecond(nearest)).c_str()));
  }
  const std::string shown = Iso(*millisecond);
  if (*millisecond < time_->from || *millisecond > time_->to) {
    return Broken(Rule::kScenarioTimeWindow,
                  FormatMessage(Tr("timestamp %s is outside the scenario's span, %s"), shown.c_str(), span.c_str()));
  }
  if (*millisecond % time_->tick != 0) return Broken(Rule::kScenarioTimeStep, StepProblem(time_->step, shown));
  const CallTime time = CallTimeOf(*millisecond);
  const int weekday = OleWeekday(*millisecond / kMillisecondsPerDay);
  if (!(time_->hours[static_cast<std::size_t>(time.hour)] > 0)) {
    return Broken(Rule::kScenarioTimeWeight,
                  FormatMessage(Tr("the call at %s falls in hour %d, which the scenario gives weight 0"), shown.c_str(),
                                time.hour));
  }
  // `weekday` counts from 0 for Monday, as the weights do; the message adds 1.
  if (!(time_->weekdays[static_cast<std::size_t>(weekday)] > 0)) {
    return Broken(Rule::kScenarioTimeWeight,
                  FormatMessage(Tr("the call at %s falls on day %d of the week (Monday 1), which the scenario gives "
                                   "weight 0"),
                                shown.c_str(), weekday + 1));
  }
  return {time, Rule::kScenarioTimeWindow, {}};
}

// Accepts a number that any kept pattern makes; the second pass serves to choose the more telling
// message. With digits "12345" and pattern "#########", number 123456789 is reported at its '6',
// index 5. Needs judges_numbers() to be true.
std::optional<RecordFinding> ScenarioRules::CheckNumber(std::string_view number) const {
  for (const std::string& pattern : numbers_->patterns) {
    if (scenario::PatternMakes(pattern, number, numbers_->digits)) return std::nullopt;
  }
  // A number that has a pattern's length and fixed digits breaks it only by
  // a digit in a place of '#'.
  for (const std::string& pattern : numbers_->patterns) {
    // Equal lengths also keep number[i] within bounds in the loop below.
    if (pattern.size() != number.size()) continue;
    std::optional<std::size_t> odd_digit;
    bool fixed_digits_fit = true;
    for (std::size_t i = 0; i < pattern.size() && fixed_digits_fit; ++i) {
      if (pattern[i] != '#') {
        fixed_digits_fit = pattern[i] == number[i];
      } else if (!odd_digit && numbers_->digits.find(number[i]) == std::string::npos) {
        odd_digit = i;
      }
    }
    if (fixed_digits_fit && odd_digit) {
      // The 1 steps over the byte that comes before the characters in the number field.
      return RecordFinding{
          Rule::kScenarioNumberDigit, layout::kNumber.offset + 1 + *odd_digit,
          FormatMessage(Tr("number %s has the digit %c where pattern %s has '#', but '#' stands for \"%s\" only"),
                        std::string(number).c_str(), number[*odd_digit], pattern.c_str(), numbers_->digits.c_str())};
    }
  }
  return RecordFinding{Rule::kScenarioNumberPattern, layout::kNumber.offset,
                       FormatMessage(Tr("number %s is made by no pattern of the scenario of positive weight"),
                                     std::string(number).c_str())};
}

std::optional<RecordFinding> ScenarioRules::CheckKind(CallKind kind) const {
  // An unknown kind is not judged here, and testing that first keeps the index within the weights.
  if (!kinds_ || !IsKnownKind(kind) || (*kinds_)[static_cast<std::size_t>(KindNumber(kind))] > 0) return std::nullopt;
  return RecordFinding{
      Rule::kScenarioKindWeight, layout::kKind,
      FormatMessage(Tr("field kind has the value %d, which the scenario gives weight 0"), KindNumber(kind))};
}

// Changes what later calls are judged against, so it must see each entry once.
std::optional<Violation> ScenarioRules::CheckNext(const Entry& entry) {
  if (time_ && time_->chronological) {
    const std::int64_t millisecond = MillisecondOf(entry.time);
    // Calls at the same millisecond are in order.
    if (previous_millisecond_ && millisecond < *previous_millisecond_) {
      return Violation{Rule::kScenarioOrder, entry.index, entry.offset + layout::kTimestamp,
                       FormatMessage(Tr("the call at %s is earlier than the one before it (%s), in a scenario of "
                                        "chronological order"),
                                     IsoLocalTime(entry.time).c_str(), Iso(*previous_millisecond_).c_str())};
    }
    previous_millisecond_ = millisecond;
  }
  // A population of 0 sets no limit on the numbers.
  if (!numbers_ || numbers_->population == 0) return std::nullopt;
  const std::string_view number = entry.record.number();
  // With the seed known, membership decides alone and nothing is counted.
  if (population_ != nullptr) {
    if (population_->Find(number)) return std::nullopt;
    return Violation{
        Rule::kScenarioPopulationMember, entry.index, entry.offset + layout::kNumber.offset,
        FormatMessage(Tr("number %s is not in the population that the seed draws"), std::string(number).c_str())};
  }
  const bool digits_alone = std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; });
  if (digits_alone) {
    distinct_numbers_.Insert(number);
  } else {
    distinct_other_numbers_.emplace(number);
  }
  // No number goes into both sets, so the sum counts none twice.
  const std::size_t distinct = distinct_numbers_.size() + distinct_other_numbers_.size();
  // A repeated number leaves the count as it was. With a population of 5, the sixth distinct
  // number gives 6 and is refused. The comparison is between an unsigned and a signed count, hence
  // std::cmp_less_equal.
  if (std::cmp_less_equal(distinct, numbers_->population)) return std::nullopt;
  return Violation{Rule::kScenarioPopulationSize, entry.index, entry.offset + layout::kNumber.offset,
                   FormatMessage(Tr("number %s is distinct number %s, but the scenario's population is %s"),
                                 std::string(number).c_str(), std::to_string(distinct).c_str(),
                                 std::to_string(numbers_->population).c_str())};
}

}  // namespace kolvento
