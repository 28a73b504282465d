#pragma once

#include <optional>

namespace kolvento {

// The width in columns of the terminal on descriptor `fd`, as it is now (a
// window can be resized at any time, so ask again before each line that
// must fit); nothing when `fd` is not a terminal or the terminal does not say.
std::optional<int> TerminalColumns(int fd);

}  // namespace kolvento
