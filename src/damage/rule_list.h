#pragma once

#include <string>

namespace kolvento {

// --list-rules: every rule the tool can break, a line each: its id, the
// formats and entries it is broken in, and what it says, in the user's
// language; the scenario's rules after the format's.
std::string RuleListText();

}  // namespace kolvento
