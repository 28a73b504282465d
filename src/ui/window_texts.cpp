#include "ui/window_texts.h"

namespace kolvento::window_texts {

QString DoneCaption(std::uint32_t seed) { return QString::asprintf("Kolvento – ziarno %u", seed); }

}  // namespace kolvento::window_texts
