#include "scenario/scenario_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "callfile/ole_date.h"
#include "hex/hex.h"
#include "l10n/messages.h"
#include "platform/sha256.h"
#include "scenario/scenario_texts.h"
#include "spelling/nearest_name.h"

namespace kolvento::scenario {
namespace {

constexpr std::int64_t kMaxCount = 1000000000;
constexpr std::int64_t kMaxSeed = 4294967295;
// The population is drawn whole before the first call, so it is held to the
// most calls a run can have: a larger one could never be used up.
constexpr std::int64_t kMaxPopulation = kMaxCount;
constexpr std::size_t kMaxPatternLength = 31;  // the capacity of the record's number field
// A scenario is a page of text. Anything much larger is the wrong file (or
// /dev/zero), refused before it fills the memory.
constexpr std::int64_t kMaxFileBytes = std::int64_t{1} << 20;
constexpr std::size_t kReadPiece = std::size_t{64} * 1024;

constexpr std::int64_t kMillisecondsPerHour = 3600000;
constexpr std::int64_t kHoursPerWeek = 168;

template <typename... Values>
std::string Say(const char* message, Values... values) {
  return FormatMessage(Tr(message), values...);
}

// The words the file uses for each choice, shared by the reader and the printer.
template <typename E>
struct Named {
  std::string_view name;
  E value;
};
constexpr std::array<Named<TimeStep>, 3> kSteps{
    {{"minute", TimeStep::kMinute}, {"second", TimeStep::kSecond}, {"millisecond", TimeStep::kMillisecond}}};
constexpr std::array<Named<TimeOrder>, 2> kOrders{
    {{"random", TimeOrder::kRandom}, {"chronological", TimeOrder::kChronological}}};
constexpr std::array<Named<Popularity>, 2> kPopularities{
    {{"uniform", Popularity::kUniform}, {"zipf", Popularity::kZipf}}};

template <typename E, std::size_t N>
std::string_view NameOf(const std::array<Named<E>, N>& names, E value) {
  for (const auto& named : names) {
    if (named.value == value) return named.name;
  }
  return names.front().name;
}

std::string Padded(std::int64_t value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// As a TOML local date-time: with seconds always, since TOML 1.0 needs them,
// and with milliseconds where the step has them or the time does.
std::string FormatTime(const LocalTime& time, TimeStep step) {
  const std::int64_t ms = time.millisecond;
  std::string text = Padded(time.year, 4) + "-" + Padded(time.month, 2) + "-" + Padded(time.day, 2) + "T" +
                     Padded(ms / kMillisecondsPerHour, 2) + ":" + Padded(ms / 60000 % 60, 2) + ":" +
                     Padded(ms / 1000 % 60, 2);
  if (step == TimeStep::kMillisecond || ms % 1000 != 0) text += "." + Padded(ms % 1000, 3);
  return text;
}

// The hours since 1899-12-30 00:00 to the hour that holds `time`.
std::int64_t HourNumber(const LocalTime& time) {
  return OleDayNumber({time.year, time.month, time.day}) * 24 + time.millisecond / kMillisecondsPerHour;
}

// Whether some tick of [from, to] has an hour and a weekday of positive
// weight. Both ends are ticks, so every hour from the first to the last holds
// one; a span of a week or more meets every hour of the week, and the reader
// has made sure that neither the hours nor the weekdays are all 0.
bool AnyTickOfWeight(const TimeLaw& law) {
  const std::int64_t first = HourNumber(law.from);
  const std::int64_t last = std::min(HourNumber(law.to), first + kHoursPerWeek - 1);
  for (std::int64_t hour = first; hour <= last; ++hour) {
    // Day 0, 1899-12-30, was a Saturday: Monday first, that is 5.
    const auto weekday = static_cast<std::size_t>((hour / 24 + 5) % 7);
    if (law.hours[static_cast<std::size_t>(hour % 24)] > 0 && law.weekdays[weekday] > 0) return true;
  }
  return false;
}

// The first hour of the day and day of the week (Monday first) that meet in
// [from, to] whose weights, both positive, multiply to less than the least
// normal double once each is divided by the largest of its array, as the
// generator divides and multiplies them: their ticks would weigh 0, or a
// weight that has lost its precision, and the law would not be the one
// written.
std::optional<std::pair<std::size_t, std::size_t>> UnderflowingWeights(const TimeLaw& law) {
  const double largest_hour = *std::max_element(law.hours.begin(), law.hours.end());
  const double largest_weekday = *std::max_element(law.weekdays.begin(), law.weekdays.end());
  const std::int64_t first = HourNumber(law.from);
  const std::int64_t last = std::min(HourNumber(law.to), first + kHoursPerWeek - 1);
  for (std::int64_t hour = first; hour <= last; ++hour) {
    const auto h = static_cast<std::size_t>(hour % 24);
    const auto weekday = static_cast<std::size_t>((hour / 24 + 5) % 7);
    if (!(law.hours[h] > 0 && law.weekdays[weekday] > 0)) continue;
    const double product = (law.hours[h] / largest_hour) * (law.weekdays[weekday] / largest_weekday);
    if (product < std::numeric_limits<double>::min()) return std::pair{h, weekday};
  }
  return std::nullopt;
}

// How many members a population can have, or more than the largest
// population when that is fewer: nothing else is asked of the count, and so
// it never overflows. The numbers the patterns of positive weight make, each
// pattern counted alone; and the include numbers that only patterns of
// weight 0 make, which those patterns hold, each in a place of its own.
std::int64_t Capacity(const NumberLaw& law) {
  constexpr std::int64_t kEnough = kMaxPopulation + 1;
  const auto choices = static_cast<std::int64_t>(law.digits.size());
  std::int64_t total = 0;
  for (const NumberPattern& pattern : law.patterns) {
    if (pattern.weight <= 0) continue;
    std::int64_t made = 1;
    for (const char c : pattern.pattern) {
      if (c == '#') made = std::min(made * choices, kEnough);
    }
    total = std::min(total + made, kEnough);
  }
  std::set<std::string_view> held_by_weight_zero;
  for (const std::string& number : law.include) {
    bool made = false;
    bool called = false;
    for (const NumberPattern& pattern : law.patterns) {
      if (!PatternMakes(pattern.pattern, number, law.digits)) continue;
      made = true;
      called = called || pattern.weight > 0;
    }
    if (made && !called) held_by_weight_zero.insert(number);
  }
  return std::min(total + static_cast<std::int64_t>(held_by_weight_zero.size()), kEnough);
}

std::string ProblemLine(std::string_view name, const toml::source_position& at, const std::string& message) {
  return std::string(name) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + message;
}

// The problem a user reading the file from the top meets first, of all those
// found: so the message does not depend on the order the checks run in.
class Problems {
 public:
  void Add(const toml::source_region& where, std::string message) {
    if (first_ && !(where.begin < first_->first)) return;
    first_.emplace(where.begin, std::move(message));
  }
  bool any() const { return first_.has_value(); }
  std::string Line(std::string_view name) const { return ProblemLine(name, first_->first, first_->second); }

 private:
  std::optional<std::pair<toml::source_position, std::string>> first_;
};

// Reads a parsed file into a Scenario in two rounds: first every key alone
// (its name, its type, its range), then, when all of them are right, what
// holds between keys. The second round would only repeat the first's
// problems in other words.
class ScenarioReader {
 public:
  explicit ScenarioReader(Problems& problems) : problems_(problems) {}

  Scenario Read(const toml::table& root) {
    Scenario scenario;
    CheckKeys(root, "", {"count", "seed", "recordings", "duplicates", "time", "kinds", "numbers", "codes"});
    if (const toml::node* node = root.get("count")) scenario.count = Integer(*node, "count", 1, kMaxCount);
    if (const toml::node* node = root.get("seed")) {
      if (const auto seed = Integer(*node, "seed", 0, kMaxSeed)) scenario.seed = static_cast<std::uint32_t>(*seed);
    }
    if (const toml::node* node = root.get("recordings")) scenario.recordings = Boolean(*node, "recordings");
    if (const toml::node* node = root.get("duplicates")) {
      const auto share = Number(*node, "duplicates");
      if (share && (*share < 0 || *share >= 1)) {
        Add(*node, Say(texts::kNotShareBelowOne, "duplicates"));
      } else if (share) {
        scenario.duplicates = *share;
      }
    }
    if (const toml::table* table = Table(root, "time")) scenario.time = ReadTime(*table);
    if (const toml::table* table = Table(root, "kinds")) scenario.kinds = ReadKinds(*table);
    if (const toml::table* table = Table(root, "numbers")) scenario.numbers = ReadNumbers(*table);
    if (const toml::table* table = Table(root, "codes")) scenario.codes = ReadCodes(*table);
    if (problems_.any()) return scenario;

    if (scenario.time) CheckTime(*scenario.time);
    if (scenario.numbers) CheckNumbers(*scenario.numbers);
    return scenario;
  }

 private:
  void Add(const toml::node& node, std::string message) { problems_.Add(node.source(), std::move(message)); }

  void CheckKeys(const toml::table& table, std::string_view path, std::initializer_list<std::string_view> known) {
    for (const auto& [key, node] : table) {
      if (std::find(known.begin(), known.end(), key.str()) != known.end()) continue;
      const std::string dotted =
          path.empty() ? std::string(key.str()) : std::string(path) + "." + std::string(key.str());
      const std::optional<std::string> meant = NearestName(key.str(), std::span(known.begin(), known.size()));
      problems_.Add(key.source(), meant ? Say(texts::kUnknownKeyMeant, dotted.c_str(), meant->c_str())
                                        : Say(texts::kUnknownKey, dotted.c_str()));
    }
  }

  const toml::table* Table(const toml::table& parent, const char* name) {
    const toml::node* node = parent.get(name);
    if (node == nullptr) return nullptr;
    if (node->as_table() == nullptr) Add(*node, Say(texts::kNotTable, name));
    return node->as_table();
  }

  std::optional<std::int64_t> Integer(const toml::node& node, const char* name, std::int64_t low, std::int64_t high) {
    const auto* integer = node.as_integer();
    if (integer == nullptr || integer->get() < low || integer->get() > high) {
      Add(node, Say(texts::kIntegerRange, name, static_cast<long long>(low), static_cast<long long>(high)));
      return std::nullopt;
    }
    return integer->get();
  }

  std::optional<bool> Boolean(const toml::node& node, const char* name) {
    if (const auto* boolean = node.as_boolean()) return boolean->get();
    Add(node, Say(texts::kNotBoolean, name));
    return std::nullopt;
  }

  std::optional<std::string> String(const toml::node& node, const char* name) {
    if (const auto* string = node.as_string()) return string->get();
    Add(node, Say(texts::kNotString, name));
    return std::nullopt;
  }

  // A number of either TOML type: a weight of 3 is as good as 3.0.
  std::optional<double> Number(const toml::node& node, const std::string& name) {
    double value = 0;
    if (const auto* integer = node.as_integer()) {
      value = static_cast<double>(integer->get());
    } else if (const auto* floating = node.as_floating_point()) {
      value = floating->get();
    } else {
      Add(node, Say(texts::kNotNumber, name.c_str()));
      return std::nullopt;
    }
    if (!std::isfinite(value)) {
      Add(node, Say(texts::kNotFinite, name.c_str()));
      return std::nullopt;
    }
    return value;
  }

  std::optional<double> Weight(const toml::node& node, const std::string& name) {
    const auto weight = Number(node, name);
    if (weight && *weight < 0) {
      Add(node, Say(texts::kNegativeWeight, name.c_str()));
      return std::nullopt;
    }
    return weight;
  }

  template <std::size_t N>
  std::optional<std::array<double, N>> Weights(const toml::node& node, const char* name) {
    const toml::array* array = node.as_array();
    if (array == nullptr || array->size() != N) {
      Add(node, Say(texts::kNotWeightArray, name, static_cast<int>(N)));
      return std::nullopt;
    }
    std::array<double, N> weights{};
    bool read = true;
    for (std::size_t i = 0; i < N; ++i) {
      const auto weight = Weight((*array)[i], std::string(name) + "[" + std::to_string(i) + "]");
      read = read && weight.has_value();
      if (weight) weights[i] = *weight;
    }
    if (!read) return std::nullopt;
    if (std::all_of(weights.begin(), weights.end(), [](double weight) { return weight == 0; })) {
      Add(node, Say(texts::kAllWeightsZero, name));
      return std::nullopt;
    }
    return weights;
  }

  template <typename E, std::size_t N>
  std::optional<E> Choice(const toml::node& node, const char* name, const std::array<Named<E>, N>& names) {
    if (const auto* string = node.as_string()) {
      for (const auto& named : names) {
        if (named.name == string->get()) return named.value;
      }
    }
    std::string listed;
    for (const auto& named : names) {
      if (!listed.empty()) listed += ", ";
      listed += '"' + std::string(named.name) + '"';
    }
    Add(node, Say(texts::kNotChoice, name, listed.c_str()));
    return std::nullopt;
  }

  // A local date or date-time as a time of the scenario. `step` is empty
  // when the file's own is wrong: that is reported already, and a time is
  // not measured against a step nobody asked for.
  std::optional<LocalTime> Time(const toml::node& node, const char* name, std::optional<TimeStep> step, bool end) {
    toml::date date;
    std::optional<toml::time> time;
    if (const auto* bare = node.as_date()) {
      date = bare->get();
    } else if (const auto* full = node.as_date_time(); full != nullptr && !full->get().offset) {
      date = full->get().date;
      time = full->get().time;
    } else {
      Add(node, Say(texts::kNotLocalTime, name));
      return std::nullopt;
    }
    LocalTime local{date.year, date.month, date.day, 0};
    const auto day = std::tie(local.year, local.month, local.day);
    if (day < std::make_tuple(1899, 12, 30) || day > std::make_tuple(9999, 12, 31)) {
      Add(node, Say(texts::kDateOutOfRange, name));
      return std::nullopt;
    }
    if (!time) {
      if (end) local.millisecond = LastTickOfDay(step.value_or(TimeStep::kMinute));
      return local;
    }
    if (time->nanosecond % 1000000 != 0) {
      Add(node, Say(texts::kFinerThanMillisecond, name));
      return std::nullopt;
    }
    local.millisecond =
        ((time->hour * std::int64_t{60} + time->minute) * 60 + time->second) * 1000 + time->nanosecond / 1000000;
    if (step && local.millisecond % TickMilliseconds(*step) != 0) {
      Add(node, Say(*step == TimeStep::kMinute ? texts::kFinerThanMinute : texts::kFinerThanSecond, name));
      return std::nullopt;
    }
    return local;
  }

  TimeLaw ReadTime(const toml::table& table) {
    time_table_ = &table;
    CheckKeys(table, "time", {"from", "to", "step", "hours", "weekdays", "order"});
    TimeLaw law;
    std::optional<TimeStep> step = law.step;
    if (const toml::node* node = table.get("step")) step = Choice(*node, "step", kSteps);
    if (step) law.step = *step;
    if (const toml::node* node = table.get("order")) law.order = Choice(*node, "order", kOrders).value_or(law.order);
    hours_node_ = table.get("hours");
    weekdays_node_ = table.get("weekdays");
    if (hours_node_ != nullptr) law.hours = Weights<24>(*hours_node_, "hours").value_or(law.hours);
    if (weekdays_node_ != nullptr) law.weekdays = Weights<7>(*weekdays_node_, "weekdays").value_or(law.weekdays);
    // The default end is 2010-12-31 as a bare date: its last tick by the step.
    law.to.millisecond = LastTickOfDay(law.step);
    from_node_ = table.get("from");
    to_node_ = table.get("to");
    if (from_node_ != nullptr) law.from = Time(*from_node_, "from", step, false).value_or(law.from);
    if (to_node_ != nullptr) law.to = Time(*to_node_, "to", step, true).value_or(law.to);
    return law;
  }

  void CheckTime(const TimeLaw& law) {
    if (law.from > law.to) {
      // Blames the end the user wrote; with one of them a default, that is the other.
      const toml::node& blamed = to_node_ != nullptr ? *to_node_ : *from_node_;
      Add(blamed,
          Say(texts::kFromAfterTo, FormatTime(law.from, law.step).c_str(), FormatTime(law.to, law.step).c_str()));
      return;
    }
    if (!AnyTickOfWeight(law)) {
      problems_.Add(time_table_->source(), Say(texts::kNoTickOfWeight, FormatTime(law.from, law.step).c_str(),
                                               FormatTime(law.to, law.step).c_str()));
      return;
    }
    if (const auto weights = UnderflowingWeights(law)) {
      // Blames a weight the user wrote: the hour's, unless only the weekdays are written.
      const toml::node& blamed = hours_node_ != nullptr ? *hours_node_->as_array()->get(weights->first)
                                                        : *weekdays_node_->as_array()->get(weights->second);
      Add(blamed, Say(texts::kWeightsUnderflow, static_cast<int>(weights->first), static_cast<int>(weights->second),
                      std::numeric_limits<double>::min()));
    }
  }

  KindLaw ReadKinds(const toml::table& table) {
    CheckKeys(table, "kinds", {"weights"});
    KindLaw law;
    if (const toml::node* node = table.get("weights")) law.weights = Weights<4>(*node, "weights").value_or(law.weights);
    return law;
  }

  CodeLaw ReadCodes(const toml::table& table) {
    CheckKeys(table, "codes", {"optional"});
    CodeLaw law;
    if (const toml::node* node = table.get("optional")) {
      const auto share = Number(*node, "optional");
      if (share && (*share < 0 || *share > 1)) {
        Add(*node, Say(texts::kNotShare, "optional"));
      } else if (share) {
        law.optional = *share;
      }
    }
    return law;
  }

  NumberLaw ReadNumbers(const toml::table& table) {
    CheckKeys(table, "numbers", {"digits", "patterns", "population", "popularity", "zipf_exponent", "include"});
    NumberLaw law;
    if (const toml::node* node = table.get("digits")) law.digits = Digits(*node).value_or(law.digits);
    if (const toml::node* node = table.get("patterns")) {
      ReadPatterns(*node, law);
    } else {
      problems_.Add(table.source(), Tr(texts::kPatternsMissing));
    }
    population_node_ = table.get("population");
    if (population_node_ != nullptr) {
      law.population = Integer(*population_node_, "population", 0, kMaxPopulation).value_or(law.population);
    }
    if (const toml::node* node = table.get("popularity")) {
      law.popularity = Choice(*node, "popularity", kPopularities).value_or(law.popularity);
    }
    if (const toml::node* node = table.get("zipf_exponent")) {
      const auto exponent = Number(*node, "zipf_exponent");
      if (exponent && *exponent <= 0) {
        Add(*node, Say(texts::kNotPositive, "zipf_exponent"));
      } else if (exponent) {
        law.zipf_exponent = *exponent;
      }
    }
    include_node_ = table.get("include");
    if (include_node_ != nullptr) ReadInclude(*include_node_, law);
    return law;
  }

  std::optional<std::string> Digits(const toml::node& node) {
    auto digits = String(node, "digits");
    if (!digits) return std::nullopt;
    if (!std::all_of(digits->begin(), digits->end(), [](char c) { return c >= '0' && c <= '9'; })) {
      Add(node, Tr(texts::kDigitsNotDigits));
      return std::nullopt;
    }
    for (std::size_t i = 0; i < digits->size(); ++i) {
      if (digits->find((*digits)[i]) != i) {
        Add(node, Say(texts::kDigitTwice, (*digits)[i]));
        return std::nullopt;
      }
    }
    return digits;
  }

  void ReadPatterns(const toml::node& node, NumberLaw& law) {
    const toml::array* array = node.as_array();
    if (array == nullptr) {
      Add(node, Say(texts::kNotPatternArray, "patterns"));
      return;
    }
    if (array->empty()) {
      Add(node, Tr(texts::kNoPatterns));
      return;
    }
    bool whole = true;
    for (const toml::node& element : *array) {
      const toml::table* table = element.as_table();
      if (table == nullptr) {
        Add(element, Say(texts::kNotPatternArray, "patterns"));
        whole = false;
        continue;
      }
      CheckKeys(*table, "numbers.patterns", {"pattern", "weight"});
      NumberPattern pattern;
      const toml::node* text = table->get("pattern");
      if (text != nullptr) {
        pattern.pattern = Pattern(*text).value_or("");
      } else {
        Add(element, Tr(texts::kPatternMissing));
      }
      if (const toml::node* weight = table->get("weight")) pattern.weight = Weight(*weight, "weight").value_or(1);
      law.patterns.push_back(std::move(pattern));
      pattern_nodes_.push_back(text);
    }
    // Weights are only weighed when every element was a pattern: none at all is not "all 0".
    if (whole && std::all_of(law.patterns.begin(), law.patterns.end(),
                             [](const NumberPattern& pattern) { return pattern.weight == 0; })) {
      Add(node, Say(texts::kAllWeightsZero, "patterns"));
    }
  }

  std::optional<std::string> Pattern(const toml::node& node) {
    auto pattern = String(node, "pattern");
    if (!pattern) return std::nullopt;
    if (pattern->empty() || pattern->size() > kMaxPatternLength) {
      Add(node, Tr(texts::kPatternLength));
      return std::nullopt;
    }
    if (!std::all_of(pattern->begin(), pattern->end(), [](char c) { return c == '#' || (c >= '0' && c <= '9'); })) {
      Add(node, Tr(texts::kPatternCharacters));
      return std::nullopt;
    }
    return pattern;
  }

  void ReadInclude(const toml::node& node, NumberLaw& law) {
    const toml::array* array = node.as_array();
    if (array == nullptr) {
      Add(node, Say(texts::kNotStringArray, "include"));
      return;
    }
    for (const toml::node& element : *array) {
      if (const auto* number = element.as_string()) {
        law.include.push_back(number->get());
        include_nodes_.push_back(&element);
      } else {
        Add(element, Say(texts::kNotStringArray, "include"));
      }
    }
  }

  void CheckNumbers(const NumberLaw& law) {
    for (std::size_t i = 0; i < law.patterns.size(); ++i) {
      if (law.digits.empty() && law.patterns[i].pattern.find('#') != std::string::npos) {
        Add(*pattern_nodes_[i], Tr(texts::kPatternNeedsDigits));
      }
    }
    if (law.population > 0) {
      const std::int64_t capacity = Capacity(law);
      if (capacity < law.population) {
        Add(*population_node_,
            Say(texts::kPopulationTooLarge, static_cast<long long>(law.population), static_cast<long long>(capacity)));
      }
    }
    if (law.include.empty()) return;
    const auto included = static_cast<std::int64_t>(law.include.size());
    if (law.population == 0) {
      Add(*include_node_, Tr(texts::kIncludeWithoutPopulation));
    } else if (included > law.population) {
      Add(*include_node_, Say(texts::kIncludeAbovePopulation, static_cast<long long>(included),
                              static_cast<long long>(law.population)));
    }
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < law.include.size(); ++i) {
      const std::string& number = law.include[i];
      const bool matched = std::any_of(law.patterns.begin(), law.patterns.end(), [&](const NumberPattern& pattern) {
        return PatternMakes(pattern.pattern, number, law.digits);
      });
      if (!seen.insert(number).second) {
        Add(*include_nodes_[i], Say(texts::kIncludeTwice, number.c_str()));
      } else if (!matched) {
        Add(*include_nodes_[i], Say(texts::kIncludeMatchesNoPattern, number.c_str()));
      }
    }
  }

  Problems& problems_;
  // Where the checks between keys point.
  const toml::table* time_table_ = nullptr;
  const toml::node* from_node_ = nullptr;
  const toml::node* to_node_ = nullptr;
  const toml::node* hours_node_ = nullptr;
  const toml::node* weekdays_node_ = nullptr;
  const toml::node* population_node_ = nullptr;
  const toml::node* include_node_ = nullptr;
  std::vector<const toml::node*> pattern_nodes_;  // one for each pattern read
  std::vector<const toml::node*> include_nodes_;  // one for each number of include
};

// A number as TOML reads it back to the same double: the shortest form that
// does. A run of digits is a TOML integer, which is taken as a number too,
// but must fit 64 bits, so a long one is written as a float.
std::string FormatNumber(double value) {
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
  if (text.find_first_of(".en") == std::string::npos && text.size() > 15) text += ".0";
  return text;
}

template <std::size_t N>
std::string FormatNumbers(const std::array<double, N>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < N; ++i) text += (i == 0 ? "" : ", ") + FormatNumber(values[i]);
  return text + "]";
}

// A TOML basic string. A scenario that was read holds only digits and '#'
// there; one built in code may hold anything.
std::string FormatString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      quoted += "\\u00";
      AppendHex(static_cast<std::uint8_t>(c), quoted);
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

void Key(std::string& out, std::string_view key, const std::string& value) {
  out += key;
  out += " = ";
  out += value;
  out += '\n';
}

void Comment(std::string& out, const std::string& text) { out += "# " + text + "\n"; }

void PrintTime(std::string& out, const TimeLaw& law) {
  Key(out, "from", FormatTime(law.from, law.step));
  Key(out, "to", FormatTime(law.to, law.step));
  Key(out, "step", FormatString(NameOf(kSteps, law.step)));
  Key(out, "hours", FormatNumbers(law.hours));
  Key(out, "weekdays", FormatNumbers(law.weekdays));
  Key(out, "order", FormatString(NameOf(kOrders, law.order)));
}

void PrintNumbers(std::string& out, const NumberLaw& law) {
  Key(out, "digits", FormatString(law.digits));
  std::string patterns = "[\n";
  for (const NumberPattern& pattern : law.patterns) {
    patterns +=
        "  { pattern = " + FormatString(pattern.pattern) + ", weight = " + FormatNumber(pattern.weight) + " },\n";
  }
  Key(out, "patterns", patterns + "]");
  Key(out, "population", std::to_string(law.population));
  Key(out, "popularity", FormatString(NameOf(kPopularities, law.popularity)));
  Key(out, "zipf_exponent", FormatNumber(law.zipf_exponent));
  std::string include = "[";
  for (std::size_t i = 0; i < law.include.size(); ++i) include += (i == 0 ? "" : ", ") + FormatString(law.include[i]);
  Key(out, "include", include + "]");
}

// A part's table, or a comment in its place when the part is absent.
template <typename Law, typename Printer>
void PrintTable(std::string& out, const char* name, const std::optional<Law>& law, Printer printer) {
  out += '\n';
  if (!law) {
    Comment(out, Say(texts::kPrintedAbsentTable, name));
    return;
  }
  out += "[" + std::string(name) + "]\n";
  printer(out, *law);
}

}  // namespace

ScenarioResult ParseScenario(std::string_view text, std::string_view name) {
  ScenarioResult result;
  result.sha256 = Sha256Hex(text);
  toml::table root;
  try {
    root = toml::parse(text, name);
  } catch (const toml::parse_error& error) {
    result.error =
        ProblemLine(name, error.source().begin, Say(texts::kNotToml, std::string(error.description()).c_str()));
    return result;
  }
  Problems problems;
  Scenario scenario = ScenarioReader(problems).Read(root);
  if (problems.any()) {
    result.error = problems.Line(name);
  } else {
    result.scenario = std::move(scenario);
    result.text = std::string(text);
  }
  return result;
}

ScenarioResult ReadScenarioFile(FileSystem& file_system, const std::string& path) {
  ScenarioResult result;
  OpenedInput opened = file_system.OpenForReading(path);
  if (opened.file == nullptr) {
    result.error = opened.status.message();
    return result;
  }
  std::string text;
  std::vector<std::uint8_t> piece(kReadPiece);
  while (true) {
    const auto read = opened.file->Read(piece);
    if (!read.status.ok()) {
      result.error = read.status.message();
      return result;
    }
    if (read.count == 0) break;
    text.append(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(read.count));
    if (static_cast<std::int64_t>(text.size()) > kMaxFileBytes) {
      result.error = Say(texts::kTooLarge, path.c_str(), static_cast<long long>(kMaxFileBytes));
      return result;
    }
  }
  return ParseScenario(text, path);
}

ScenarioResult ReadScenarioFile(const std::string& path) { return ReadScenarioFile(PosixFileSystem(), path); }

std::string PrintScenario(const Scenario& scenario) {
  std::string out;
  Comment(out, Tr(texts::kPrintedHeader));
  if (scenario.count) {
    Key(out, "count", std::to_string(*scenario.count));
  } else {
    Comment(out, Say(texts::kPrintedUnset, "count"));
  }
  if (scenario.seed) {
    Key(out, "seed", std::to_string(*scenario.seed));
  } else {
    Comment(out, Say(texts::kPrintedUnset, "seed"));
  }
  if (scenario.recordings) {
    Key(out, "recordings", *scenario.recordings ? "true" : "false");
  } else {
    Comment(out, Say(texts::kPrintedUnset, "recordings"));
  }
  Key(out, "duplicates", FormatNumber(scenario.duplicates));
  PrintTable(out, "time", scenario.time, PrintTime);
  PrintTable(out, "kinds", scenario.kinds,
             [](std::string& text, const KindLaw& law) { Key(text, "weights", FormatNumbers(law.weights)); });
  PrintTable(out, "numbers", scenario.numbers, PrintNumbers);
  PrintTable(out, "codes", scenario.codes,
             [](std::string& text, const CodeLaw& law) { Key(text, "optional", FormatNumber(law.optional)); });
  return out;
}

}  // namespace kolvento::scenario
