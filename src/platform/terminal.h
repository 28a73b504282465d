#pragma once

#include <optional>

#include "platform/standard_streams.h"

namespace kolvento {

// The width in columns of the terminal on `stream`, as it is now (a window
// can be resized at any time, so ask again before each line that must fit);
// nothing when `stream` is not a terminal or the terminal does not say.
std::optional<int> TerminalColumns(StandardStream stream);

}  // namespace kolvento
