#pragma once

#include "l10n/messages.h"

// What a run says to the user. Each text is an English message of the
// terminal tools' catalog, whose Polish (po/pl.po) is the window's own words:
// the terminal front end shows it through Tr, in the user's language, and the
// window shows its fixed Polish text for it (ui/window_texts.h), whatever the
// locale.
namespace kolvento::texts {

inline constexpr const char* kErrorCaption = N_("Error");
inline constexpr const char* kCannotCreate = N_("Cannot create the file.");
inline constexpr const char* kCannotWrite = N_("Cannot write the file.");
inline constexpr const char* kDoneCaption = "Kolvento";
// With the seed of the run, the one way to make the same file again.
inline constexpr const char* kDoneCaptionWithSeed = N_("Kolvento – seed %u");
inline constexpr const char* kDone = N_("File generated.");

}  // namespace kolvento::texts
