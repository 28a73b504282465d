#pragma once

#include <string_view>

namespace kolvento {

enum class OutputMode {
  kPlain,           // records only: "Rozmowy.XR6"
  kWithRecordings,  // kinds 0 and 1, each record followed by its recording: "Rozmowy.XA6"
};

constexpr std::string_view OutputFileName(OutputMode mode) {
  return mode == OutputMode::kPlain ? "Rozmowy.XR6" : "Rozmowy.XA6";
}

}  // namespace kolvento
