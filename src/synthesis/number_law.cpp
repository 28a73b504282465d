#include "synthesis/number_law.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "synthesis/number_set.h"
#include "synthesis/sparse_shuffle.h"

namespace kolvento {
namespace {

// The second word of the population's seed sequence: never a block's number,
// which stays below 10^5.
constexpr std::uint32_t kPopulationStream = 0xFFFFFFFF;
// More numbers than any population can hold, and more than a bounded draw
// can reach: a pattern that can make this many is told only that it can.
constexpr std::int64_t kManyNumbers = std::int64_t{1} << 40;
constexpr std::int64_t kDrawLimit = std::int64_t{1} << 32;

// How many numbers the pattern makes, or kManyNumbers when at least that many.
std::int64_t Capacity(std::string_view pattern, std::string_view digits) {
  const auto choices = static_cast<std::int64_t>(digits.size());
  std::int64_t made = 1;
  for (const char c : pattern) {
    if (c == '#') made = std::min(made * choices, kManyNumbers);
  }
  return made;
}

// The number of `pattern` at `index` among all it makes: the index written
// in base |digits| across its '#', the first '#' the most significant.
void NumberAt(std::string_view pattern, std::string_view digits, std::uint64_t index, std::string& number) {
  number.assign(pattern);
  const std::uint64_t base = digits.size();
  for (std::size_t i = pattern.size(); i-- > 0;) {
    if (pattern[i] != '#') continue;
    number[i] = digits[index % base];
    index /= base;
  }
}

// A fresh number of `pattern`: each '#', from the first, one of `digits` by draw(|digits|).
template <typename Out>
void DrawNumber(RandomSource& random, std::string_view pattern, std::string_view digits, Out out) {
  const auto choices = static_cast<std::uint32_t>(digits.size());
  for (std::size_t i = 0; i < pattern.size(); ++i)
    out[i] = pattern[i] == '#' ? digits[random.Draw(choices)] : pattern[i];
}

// Whether some number could be made by both patterns: the same length, and
// at each place a character that both can put there.
bool MayShare(std::string_view a, std::string_view b, std::string_view digits) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const bool a_any = a[i] == '#';
    const bool b_any = b[i] == '#';
    if (a_any && b_any) continue;
    if (a_any || b_any) {
      if (digits.find(a_any ? b[i] : a[i]) == std::string_view::npos) return false;
    } else if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::size_t PatternOf(const scenario::NumberLaw& law, std::string_view number) {
  std::size_t first_match = law.patterns.size();
  for (std::size_t i = 0; i < law.patterns.size(); ++i) {
    if (!scenario::PatternMakes(law.patterns[i].pattern, number, law.digits)) continue;
    if (law.patterns[i].weight > 0) return i;
    first_match = std::min(first_match, i);
  }
  return first_match;
}

std::vector<std::int64_t> MemberQuotas(const scenario::NumberLaw& law, const std::vector<std::int64_t>& included) {
  const std::size_t n = law.patterns.size();
  std::vector<double> raw(n);
  for (std::size_t i = 0; i < n; ++i) raw[i] = law.patterns[i].weight;
  const std::vector<double> weights = Normalised(raw);
  std::vector<std::int64_t> quota(n);
  std::vector<std::int64_t> lower(n);
  std::vector<std::int64_t> upper(n);
  std::vector<bool> fixed(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (weights[i] > 0) {
      lower[i] = std::max<std::int64_t>(included[i], 1);
      upper[i] = std::max(Capacity(law.patterns[i].pattern, law.digits), lower[i]);
    } else {
      quota[i] = included[i];
      fixed[i] = true;
    }
  }
  // Each round splits what the fixed patterns leave among the others, then
  // fixes those whose share falls below what they must hold (first) or above
  // what they can make (then), and splits again; a round that fixes nothing
  // is the last. Every round fixes a pattern, so there are at most n.
  while (true) {
    std::vector<std::size_t> active;
    std::int64_t budget = law.population;
    std::int64_t lowest = 0;
    double weight = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (fixed[i]) {
        budget -= quota[i];
      } else {
        active.push_back(i);
        lowest += lower[i];
        weight += weights[i];
      }
    }
    if (active.empty()) break;
    if (lowest >= budget) {
      // Too small a population for one member each: each holds what it must.
      for (const std::size_t i : active) quota[i] = lower[i];
      break;
    }
    std::vector<double> remainder(n);
    std::int64_t left = budget;
    for (const std::size_t i : active) {
      const double share = static_cast<double>(budget) * weights[i] / weight;
      quota[i] = static_cast<std::int64_t>(std::floor(share));
      remainder[i] = share - std::floor(share);
      left -= quota[i];
    }
    // The largest remainders take what the floors left, the first pattern
    // first among equals; a sum that rounding pushed past the budget gives
    // back from the smallest.
    std::vector<std::size_t> by_remainder = active;
    std::stable_sort(by_remainder.begin(), by_remainder.end(),
                     [&](std::size_t a, std::size_t b) { return remainder[a] > remainder[b]; });
    for (std::size_t k = 0; left > 0; k = (k + 1) % by_remainder.size(), --left) ++quota[by_remainder[k]];
    for (std::size_t k = by_remainder.size(); left < 0;) {
      k = (k == 0 ? by_remainder.size() : k) - 1;
      if (quota[by_remainder[k]] > 0) {
        --quota[by_remainder[k]];
        ++left;
      }
    }
    bool refixed = false;
    for (const std::size_t i : active) {
      if (quota[i] < lower[i]) {
        quota[i] = lower[i];
        fixed[i] = refixed = true;
      }
    }
    if (refixed) continue;
    for (const std::size_t i : active) {
      if (quota[i] > upper[i]) {
        quota[i] = upper[i];
        fixed[i] = refixed = true;
      }
    }
    if (!refixed) break;
  }
  return quota;
}

namespace {

// The numbers of the population so far that pattern `pattern` makes: the
// include numbers and the members of the patterns before it that its own
// draws must skip. Only patterns that may share numbers with it are looked
// through: most often none but itself, whose members are its include
// numbers so far.
NumberSet TakenBy(const scenario::NumberLaw& law, const std::vector<std::string>& members, std::size_t pattern) {
  const std::string_view text = law.patterns[pattern].pattern;
  NumberSet taken;
  for (std::size_t other = 0; other < members.size(); ++other) {
    const std::size_t length = law.patterns[other].pattern.size();
    if (!MayShare(law.patterns[other].pattern, text, law.digits)) continue;
    const std::string_view of_other = members[other];
    for (std::size_t at = 0; at < of_other.size(); at += length) {
      const std::string_view member = of_other.substr(at, length);
      if (scenario::PatternMakes(text, member, law.digits)) taken.Insert(member);
    }
  }
  return taken;
}

}  // namespace

std::vector<std::string> DrawPopulation(const scenario::NumberLaw& law, std::uint32_t seed) {
  std::seed_seq seeds{seed, kPopulationStream};
  Mt19937Source source(seeds);
  const std::size_t pattern_count = law.patterns.size();
  std::vector<std::string> members(pattern_count);
  std::vector<std::int64_t> included(pattern_count);
  NumberSet given;
  for (const std::string& number : law.include) {
    const std::size_t owner = PatternOf(law, number);
    if (owner == pattern_count || !given.Insert(number)) continue;  // the reader refuses both
    members[owner] += number;
    ++included[owner];
  }
  const std::vector<std::int64_t> quotas = MemberQuotas(law, included);

  const std::string_view digits = law.digits;
  std::string number;
  for (std::size_t i = 0; i < pattern_count; ++i) {
    const std::string_view text = law.patterns[i].pattern;
    std::string& drawn = members[i];
    std::int64_t needed = quotas[i] - included[i];
    if (needed <= 0) continue;
    drawn.reserve(static_cast<std::size_t>(quotas[i]) * text.size());
    NumberSet taken = TakenBy(law, members, i);
    const std::int64_t capacity = Capacity(text, digits);
    if (capacity < kDrawLimit) {
      // Fisher and Yates's shuffle of the pattern's numbers by index,
      // taken as far as needed: each candidate is a number of the pattern
      // not given before.
      SparseShuffle shuffle(static_cast<std::uint32_t>(capacity));
      while (!shuffle.done() && needed > 0) {
        NumberAt(text, digits, shuffle.Next(source), number);
        if (taken.Contains(number)) continue;  // an include number, or another pattern's
        drawn += number;
        --needed;
      }
    } else {
      // At least 2^32 numbers against a population of at most 10^9: a
      // number drawn again is rare enough to be drawn anew.
      number.resize(text.size());
      while (needed > 0) {
        DrawNumber(source, text, digits, number.begin());
        if (!taken.Insert(number)) continue;  // drawn before, an include number, or another pattern's
        drawn += number;
        --needed;
      }
    }
  }
  return members;
}

NumberLaw::NumberLaw(const scenario::NumberLaw& law, std::uint32_t seed)
    : digits_(law.digits), with_population_(law.population > 0), zipf_(law.popularity == scenario::Popularity::kZipf) {
  for (const scenario::NumberPattern& pattern : law.patterns) patterns_.push_back({pattern.pattern, 0, {}, {}});
  if (with_population_) {
    std::vector<std::string> members = DrawPopulation(law, seed);
    for (std::size_t i = 0; i < patterns_.size(); ++i) {
      Pattern& pattern = patterns_[i];
      pattern.members = std::move(members[i]);
      pattern.member_count = static_cast<std::int64_t>(pattern.members.size() / pattern.text.size());
      if (zipf_ && pattern.member_count > 0) {
        std::vector<double> weights(static_cast<std::size_t>(pattern.member_count));
        for (std::size_t r = 0; r < weights.size(); ++r) {
          weights[r] = InversePower(static_cast<std::int64_t>(r) + 1, law.zipf_exponent);
        }
        pattern.ranks = WeightedChoice(weights);
      }
    }
  }

  std::vector<double> weights(patterns_.size());
  for (std::size_t i = 0; i < patterns_.size(); ++i) {
    // A pattern whose numbers all went to other patterns has no member to give.
    const bool usable = !with_population_ || patterns_[i].member_count > 0;
    weights[i] = usable ? law.patterns[i].weight : 0.0;
  }
  choice_ = WeightedChoice(Normalised(weights));
}

std::string_view NumberLaw::Next(RandomSource& random, std::array<char, 32>& scratch) const {
  const Pattern& pattern = patterns_[choice_.Pick(DrawUnit(random))];
  const std::size_t length = pattern.text.size();
  if (!with_population_) {
    DrawNumber(random, pattern.text, digits_, scratch.begin());
    return {scratch.data(), length};
  }
  const std::size_t rank =
      zipf_ ? pattern.ranks.Pick(DrawUnit(random)) : random.Draw(static_cast<std::uint32_t>(pattern.member_count));
  return std::string_view(pattern.members).substr(rank * length, length);
}

std::vector<std::string> NumberLaw::Members(std::size_t pattern) const {
  const Pattern& of = patterns_[pattern];
  std::vector<std::string> members;
  for (std::size_t at = 0; at < of.members.size(); at += of.text.size())
    members.push_back(of.members.substr(at, of.text.size()));
  return members;
}

}  // namespace kolvento
