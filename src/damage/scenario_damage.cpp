/*
 * Breaks the rules of a scenario in entries of a call file. The ScenarioDamage constructor
 * searches the scenario's laws once for values that break them, such as a time outside the span or
 * a number no pattern makes, and keeps each in an optional that stays empty when none is found.
 * CanBreak reads these optionals, and Damage dereferences most of them unchecked, so a rule must
 * pass CanBreak before Damage is asked for it. ScenarioRulePlan::Treat takes the source's entries
 * in file order and damages the first suitable one.
 */
#include "damage/scenario_damage.h"

#include <algorithm>

#include "callfile/call_entry.h"
#include "callfile/ole_date.h"
#include "synthesis/time_sampler.h"

namespace kolvento {
namespace {

constexpr std::int64_t kMillisecondsPerHour = 3600000;
// A week of hours holds every hour of every day of the week; a day more
// reaches past a span that starts within an hour.
constexpr std::int64_t kHoursOfEightDays = std::int64_t{24} * 8;
// 9999-12-31 23:59:59.999, the last time a timestamp may hold.
const std::int64_t kLastMillisecond = OleDayNumber({10000, 1, 1}) * kMillisecondsPerDay - 1;

// Weights of zero, below zero and NaN all count as not positive, so the searches below treat them
// alike.
bool Positive(double weight) { return weight > 0; }

EntryTreatment RecordChange(Rule rule, std::uint64_t offset, const CallRecord& damaged) {
  const auto image = damaged.bytes();
  return EntryTreatment::Patched({{0, ByteString(image.begin(), image.end())}}, Breach{rule, offset});
}

// The entry made anew around a changed record: in the file with recordings
// its recording is the new number's.
EntryTreatment EntryChange(Rule rule, std::uint64_t offset, CallRecord record, OutputMode format) {
  // The old entry is dropped and a whole new one inserted, since another number can need a
  // recording of another length, which a patch over the record could not hold.
  EntryTreatment treatment = EntryTreatment::Dropped();
  AppendCallEntry(record, format, treatment.inserted);
  treatment.breach = Breach{rule, offset};
  return treatment;
}

// The number of pattern `pattern` whose '#'s, read as digits of base
// |digits|, make `index`; none past the last.
std::optional<std::string> NumberOfPattern(const std::string& pattern, const std::string& digits, std::uint64_t index) {
  std::string number = pattern;
  // The rightmost '#' is the lowest place. With "4#0#", digits "0123456789" and index 37, the last
  // '#' takes 7 and the first takes 3, giving "4307"; index 100 leaves 1 over and gives none. A
  // pattern without '#' has only index 0. The check for empty digits also keeps the modulo from
  // dividing by zero.
  for (std::size_t i = number.size(); i-- > 0;) {
    if (number[i] != '#') continue;
    if (digits.empty()) return std::nullopt;
    number[i] = digits[index % digits.size()];
    index /= digits.size();
  }
  if (index != 0) return std::nullopt;
  return number;
}

}  // namespace

ScenarioDamage::ScenarioDamage(const scenario::Scenario& scenario, const PopulationIndex* population)
    : scenario_(scenario), rules_(scenario, population) {
  if (scenario.time) {
    const scenario::TimeLaw& law = *scenario.time;
    const std::int64_t tick = scenario::TickMilliseconds(law.step);
    const std::int64_t from = MillisecondOf(law.from);
    const std::int64_t to = MillisecondOf(law.to);
    // One tick past the end is preferred, and one tick before the start is the fallback. When the
    // span leaves room on neither side, outside_span_ stays empty and CanBreak refuses the window
    // rule.
    if (to + tick <= kLastMillisecond) {
      outside_span_ = to + tick;
    } else if (from - tick >= 0) {
      outside_span_ = from - tick;
    }
    // A tick of weight 0, if the span has one: a week of hours holds every
    // hour of every day.
    const std::int64_t first_tick = (from + tick - 1) / tick * tick;
    // first_tick is `from` rounded up to a whole tick: with a tick of 60000 and from = 90000 it is
    // 120000.
    const std::int64_t first_hour = first_tick / kMillisecondsPerHour;
    for (std::int64_t hour = first_hour; hour <= first_hour + kHoursOfEightDays && !weightless_time_; ++hour) {
      // The first tick in this hour, but none before the span. The hour is skipped when that tick
      // lies past `to` or already belongs to a later hour, as happens when no tick falls in it.
      const std::int64_t start = std::max(first_tick, (hour * kMillisecondsPerHour + tick - 1) / tick * tick);
      if (start > to || start >= (hour + 1) * kMillisecondsPerHour) continue;
      // Hours are counted from midnight of OLE day 0, so hour 50 is hour 2 of day 2.
      const int weekday = OleWeekday(hour / 24);
      if (!Positive(law.hours[static_cast<std::size_t>(hour % 24)]) ||
          !Positive(law.weekdays[static_cast<std::size_t>(weekday)])) {
        weightless_time_ = start;
      }
    }
    // The sampler's time at position 0, which the order damage later writes into an entry.
    first_time_ = TimeSampler(law).MillisecondAt(0);
  }
  if (scenario.numbers) {
    const scenario::NumberLaw& law = *scenario.numbers;
    const auto made = [&law](const std::string& number) {
      return std::ranges::any_of(law.patterns, [&](const scenario::NumberPattern& p) {
        return Positive(p.weight) && scenario::PatternMakes(p.pattern, number, law.digits);
      });
    };
    // Only runs of one repeated digit are tried, shortest first: "0" to "9", then "00" and so on
    // up to the field's capacity. If the patterns make all of these, the optional stays empty,
    // even if some mixed number would have fitted.
    for (std::size_t length = 1; length <= layout::kNumber.capacity && !patternless_number_; ++length) {
      for (char digit = '0'; digit <= '9'; ++digit) {
        if (std::string number(length, digit); !made(number)) {
          patternless_number_ = number;
          break;
        }
      }
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
      if (law.digits.find(digit) == std::string::npos) {
        unused_digit_ = digit;
        break;
      }
    }
    if (population != nullptr && law.population > 0) {
      for (const scenario::NumberPattern& p : law.patterns) {
        if (!Positive(p.weight)) continue;
        // The bound is inclusive so that one more candidate is tried than the population has
        // members. If the pattern yields that many different numbers, at least one must be an
        // outsider; a pattern that runs out sooner hands over to the next.
        for (std::uint64_t i = 0; i <= population->size() && !outsider_; ++i) {
          const std::optional<std::string> number = NumberOfPattern(p.pattern, law.digits, i);
          if (!number) break;
          if (!population->Find(*number)) outsider_ = number;
        }
        if (outsider_) break;
      }
    }
  }
}

// A time law takes the place of the format's range, minute and day rules, and a number law that of
// its number shape. kTimestampRounding is not among them, so the answer for it is false even under
// a time law.
bool ScenarioDamage::Replaces(Rule rule) const {
  switch (rule) {
    case Rule::kTimestampRange:
    case Rule::kTimestampMinute:
    case Rule::kTimestampDay:
      return scenario_.time.has_value();
    case Rule::kNumberShape:
      return scenario_.numbers.has_value();
    default:
      return false;
  }
}

bool ScenarioDamage::CanBreak(Rule rule, OutputMode format) const {
  switch (rule) {
    case Rule::kScenarioTimeWindow:
      return outside_span_.has_value();
    case Rule::kScenarioTimeStep:
      // With steps of a millisecond no time can be off a step, and a span of a single moment has
      // no neighbour within it to move to.
      return scenario_.time && scenario_.time->step != scenario::TimeStep::kMillisecond &&
             MillisecondOf(scenario_.time->from) < MillisecondOf(scenario_.time->to);
    case Rule::kScenarioTimeWeight:
      return weightless_time_.has_value();
    case Rule::kScenarioKindWeight: {
      if (!scenario_.kinds) return false;
      // Only kinds 0 and 1 go with recordings, so weights {1, 1, 0, 1} can be broken in a plain
      // file, by kind 2, but not in one with recordings.
      const std::size_t kinds = format == OutputMode::kPlain ? 4 : 2;
      return std::any_of(scenario_.kinds->weights.begin(), scenario_.kinds->weights.begin() + kinds,
                         [](double w) { return !Positive(w); });
    }
    case Rule::kScenarioNumberPattern:
      return patternless_number_.has_value();
    case Rule::kScenarioNumberDigit:
      // An unused digit needs an open place, a '#', in a pattern that is really drawn.
      return scenario_.numbers && unused_digit_ &&
             std::ranges::any_of(scenario_.numbers->patterns, [](const scenario::NumberPattern& p) {
               return Positive(p.weight) && p.pattern.find('#') != std::string::npos;
             });
    case Rule::kScenarioOrder:
      return scenario_.time && scenario_.time->order == scenario::TimeOrder::kChronological;
    case Rule::kScenarioPopulationMember:
      return outsider_.has_value();
    default:
      // More distinct numbers than the population: only a source that uses
      // the whole population can be given one more, and which entry first
      // has it depends on the whole file.
      return false;
  }
}

std::optional<EntryTreatment> ScenarioDamage::Damage(Rule rule, const SourceEntry& entry,
                                                     std::optional<std::int64_t> previous) const {
  CallRecord record = *entry.record;
  const std::int64_t time = MillisecondOf(entry.time);
  switch (rule) {
    case Rule::kScenarioTimeWindow:
      record.set_timestamp(OleTimestampOfMillisecond(*outside_span_));
      return RecordChange(rule, layout::kTimestamp, record);
    case Rule::kScenarioTimeStep: {
      // A millisecond off a whole step, within the span.
      const std::int64_t off = time + 1 <= MillisecondOf(scenario_.time->to) ? time + 1 : time - 1;
      record.set_timestamp(OleTimestampOfMillisecond(off));
      return RecordChange(rule, layout::kTimestamp, record);
    }
    case Rule::kScenarioTimeWeight:
      record.set_timestamp(OleTimestampOfMillisecond(*weightless_time_));
      return RecordChange(rule, layout::kTimestamp, record);
    case Rule::kScenarioKindWeight: {
      // The first weightless kind of all is taken without looking at the format. It suits the
      // format because CanBreak found one among the leading kinds that the format allows.
      const auto& weights = scenario_.kinds->weights;
      const auto kind = static_cast<std::size_t>(
          std::find_if(weights.begin(), weights.end(), [](double w) { return !Positive(w); }) - weights.begin());
      record.set_kind(static_cast<CallKind>(kind));
      return RecordChange(rule, layout::kKind, record);
    }
    case Rule::kScenarioNumberPattern:
      record.set_text(layout::kNumber, *patternless_number_);
      return RecordChange(rule, layout::kNumber.offset, record);
    case Rule::kScenarioNumberDigit: {
      const std::string number(record.number());
      // Each place is tried in turn and the rules themselves are asked, since a changed digit may
      // break another rule first. A change counts only if this rule is reported at that very
      // digit; the 1 skips the length byte, so index 2 lies at kNumber.offset + 3.
      for (std::size_t i = 0; i < number.size(); ++i) {
        std::string changed = number;
        changed[i] = *unused_digit_;
        const std::optional<RecordFinding> finding = rules_.CheckNumber(changed);
        if (finding && finding->rule == rule && finding->offset_in_record == layout::kNumber.offset + 1 + i) {
          record.set_text(layout::kNumber, changed);
          return RecordChange(rule, finding->offset_in_record, record);
        }
      }
      return std::nullopt;
    }
    case Rule::kScenarioOrder:
      // Moving this entry to the earliest time breaks the order only if the entry before it is
      // strictly later. The first entry has none before it, and an equal time would still be in
      // order.
      if (!previous || *previous <= *first_time_) return std::nullopt;
      record.set_timestamp(OleTimestampOfMillisecond(*first_time_));
      return RecordChange(rule, layout::kTimestamp, record);
    case Rule::kScenarioPopulationMember:
      record.set_text(layout::kNumber, *outsider_);
      return EntryChange(rule, layout::kNumber.offset, record, entry.format);
    default:
      return std::nullopt;
  }
}

Breach ScenarioDamage::ZeroRecordBreach(OutputMode format) const {
  const CallRecord zeros;
  // Which rule a record of zeros breaks first depends on the scenario, so the checker is asked
  // with the scenario's rules. The violation is read unchecked: this relies on such a record being
  // refused.
  const RecordVerdict verdict = CheckRecord(zeros, format, 0, 1, &rules_);
  return {verdict.violation->rule, verdict.violation->offset};
}

EntryTreatment ScenarioRulePlan::Treat(const SourceEntry& entry) {
  // The time is noted before any early return, so entries ahead of entry_ also serve as the
  // previous one; it is the source's time, not a damaged one. When Damage finds an entry
  // unsuitable, done_ stays false and the next is tried, so a plan for entry 5 may take effect at
  // entry 6. After one success all later entries pass unchanged.
  const std::optional<std::int64_t> previous = previous_;
  previous_ = MillisecondOf(entry.time);
  if (done_ || entry.index < entry_) return {};
  std::optional<EntryTreatment> damaged = damage_.Damage(rule_, entry, previous);
  if (!damaged) return {};
  done_ = true;
  return *std::move(damaged);
}

}  // namespace kolvento
