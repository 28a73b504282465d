#pragma once

#include <string>

#include "callfile/violation.h"

namespace kolvento {

// The line that tells a violation found by the default law: the violation,
// and, when it breaks a rule that a scenario may replace, how to check the
// file by the scenario that made it. Only for a message to a person: what is
// written for programs (verdicts, manifests) keeps DescribeViolation's words.
std::string DescribeViolationWithoutScenario(const Violation& violation);

}  // namespace kolvento
