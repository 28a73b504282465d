/*
 * Joins a violation's entry, offset and message into one line, without a newline.
 */
#include "inspect/violation.h"

namespace kolvento {

std::string DescribeViolation(const Violation& violation) {
  return "wpis " + std::to_string(violation.entry) + ", bajt " + std::to_string(violation.offset) + ": " +
         violation.message;
}

}  // namespace kolvento
