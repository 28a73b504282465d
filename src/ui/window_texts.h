#pragma once

#include <QString>
#include <cstdint>

#include "window_rules/window_words.h"

// The window's words for how a run ended (window_rules/window_words.h), as Qt
// strings.
namespace kolvento::window_texts {

using Words = window_words::Words;
using window_words::kCannotCreate;
using window_words::kCannotWrite;
using window_words::kDone;
using window_words::kErrorCaption;
using window_words::kSharedWords;

inline QString Polish(Words words) { return QString::fromUtf8(words.polish); }

// With the seed of the run, the one way to make the same file again.
QString DoneCaption(std::uint32_t seed);

}  // namespace kolvento::window_texts
