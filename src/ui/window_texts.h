#pragma once

#include <QString>
#include <string_view>

namespace kolvento {

// The window's Polish words for a text a run reports (run/run_texts.h: the
// English message it means), whatever the locale; the terminal tools take the
// same words from the catalog. A text the window does not know is shown as it
// is.
QString WindowText(std::string_view run_text);

}  // namespace kolvento
