/*
 * Builds the completion caption as a Qt string from the shared wording.
 */
#include "ui/window_texts.h"

namespace kolvento::window_texts {

// fromStdString reads the bytes as UTF-8.
QString DoneCaption(std::uint32_t seed) { return QString::fromStdString(window_words::DoneCaption(seed)); }

}  // namespace kolvento::window_texts
