/*
 * Finds the known name that a mistyped one probably means: NearestName measures each candidate
 * with EditDistance, but a sole completion of the given text wins over the nearest spelling.
 */
#include "spelling/nearest_name.h"

#include <algorithm>
#include <vector>

namespace kolvento {
namespace {

constexpr std::size_t kMaxEdits = 2;

}  // namespace

std::size_t EditDistance(std::string_view from, std::string_view to) {
  // Rows of the edit table, the last three: the one before the previous
  // tells the cost of a swap.
  std::vector<std::size_t> before(to.size() + 1);
  std::vector<std::size_t> previous(to.size() + 1);
  std::vector<std::size_t> current(to.size() + 1);
  for (std::size_t j = 0; j <= to.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const std::size_t changed = from[i - 1] == to[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + changed});
      // Two neighbours exchanged cost one edit, not two: "form" to "from" is 1, from before[1] +
      // 1.
      if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // Rotates the rows without copying; the stale one left in current is overwritten from index 0.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[to.size()];
}

std::optional<std::string> NearestName(std::string_view given, std::span<const std::string_view> known) {
  if (given.empty()) return std::nullopt;
  std::optional<std::string_view> nearest;
  std::size_t nearest_edits = kMaxEdits + 1;
  std::optional<std::string_view> started;
  std::size_t starting = 0;
  for (const std::string_view name : known) {
    const std::size_t edits = EditDistance(given, name);
    // An edit count equal to the given length could replace every letter, so "ab" never suggests
    // "cd". Ties keep the earlier name.
    if (edits < nearest_edits && edits < given.size()) {
      nearest = name;
      nearest_edits = edits;
    }
    if (name.starts_with(given)) {
      started = name;
      ++starting;
    }
  }
  // Completion has no edit limit: "pop" finds "population", 7 edits away.
  if (starting == 1) return std::string(*started);
  if (nearest) return std::string(*nearest);
  return std::nullopt;
}

}  // namespace kolvento
