/*
 * Prints a path's error through the console and clears the flag without which an export file is
 * not published.
 */
#include "inspect/inspection.h"

namespace kolvento {

void Inspection::Error(std::string_view path, std::string_view what) {
  console.Err(FormatMessage(Tr("%s: error: %s"), std::string(path).c_str(), std::string(what).c_str()) + "\n");
  all_valid = false;
}

}  // namespace kolvento
