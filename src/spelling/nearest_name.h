#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kolvento {

// The letters that make one name another: each letter added, dropped or
// changed, and each two side by side swapped, counts one ("wieght" is one
// from "weight"). Bytes are letters: the names compared are ASCII.
std::size_t EditDistance(std::string_view from, std::string_view to);

// The name of `known` that `given`, which is none of them, was most likely
// meant to be, for a "did you mean": the only one that starts with `given`
// ("out" for "output", not "count"); else the nearest, when it is at most 2
// edits away and fewer edits than `given` has letters (of names equally
// near, the first). Nothing when none is close, rather than a guess.
std::optional<std::string> NearestName(std::string_view given, std::span<const std::string_view> known);

}  // namespace kolvento
