#pragma once

#include <QString>
#include <cstdint>

// The window's words for how a run ended: Polish, whatever the locale. The
// messages kolvento-cli says too are the Polish that the terminal tools'
// catalog gives for the English beside them, so both front ends say one thing
// in Polish (a test holds them together).
namespace kolvento::window_texts {

struct Words {
  const char* english;  // the catalog's message
  const char* polish;   // what the window shows
};

inline constexpr Words kCannotCreate{"Cannot create the file.", "Nie można utworzyć pliku."};
inline constexpr Words kCannotWrite{"Cannot write the file.", "Nie można zapisać pliku."};
inline constexpr Words kDone{"File generated.", "Plik wygenerowany."};
inline constexpr Words kSharedWords[] = {kCannotCreate, kCannotWrite, kDone};

inline QString Polish(Words words) { return QString::fromUtf8(words.polish); }

// The window's own captions.
inline constexpr const char* kErrorCaption = "Błąd";
// With the seed of the run, the one way to make the same file again.
QString DoneCaption(std::uint32_t seed);

}  // namespace kolvento::window_texts
