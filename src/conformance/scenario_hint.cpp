#include "conformance/scenario_hint.h"

#include "l10n/messages.h"

namespace kolvento {

std::string DescribeViolationWithoutScenario(const Violation& violation) {
  std::string line = DescribeViolation(violation);
  // A file made under a scenario, checked without it, breaks these first:
  // the line then says what it most likely lacks.
  if (ScenarioMayReplace(violation.rule)) {
    line =
        FormatMessage(Tr("%s; if a scenario made the file, give it with --scenario FILE or its --provenance FILE.json"),
                      line.c_str());
  }
  return line;
}

}  // namespace kolvento
