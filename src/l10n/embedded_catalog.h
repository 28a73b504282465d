#pragma once

#include <cstdint>
#include <span>

namespace kolvento {

// The Polish catalog (po/pl.po, compiled by msgfmt) built into the program,
// where there is no gettext to read it from disk (Windows).
extern const std::span<const std::uint8_t> kEmbeddedPolishCatalog;

}  // namespace kolvento
