/*
 * Joins the completion caption's fixed Polish words and the decimal seed.
 */
#include "window_rules/window_words.h"

namespace kolvento::window_words {

std::string DoneCaption(std::uint32_t seed) { return "Kolvento – ziarno " + std::to_string(seed); }

}  // namespace kolvento::window_words
