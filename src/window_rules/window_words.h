#pragma once

#include <cstdint>
#include <string>

// The windows' words for how a run ended, in UTF-8: Polish, whatever the
// locale. The messages kolvento-cli says too are the Polish that the terminal
// tools' catalog gives for the English beside them, so every front end says
// one thing in Polish (the Qt window's test holds them together).
namespace kolvento::window_words {

struct Words {
  const char* english;  // the catalog's message
  const char* polish;   // what the window shows
};

inline constexpr Words kCannotCreate{"Cannot create the file.", "Nie można utworzyć pliku."};
inline constexpr Words kCannotWrite{"Cannot write the file.", "Nie można zapisać pliku."};
inline constexpr Words kDone{"File generated.", "Plik wygenerowany."};
inline constexpr Words kSharedWords[] = {kCannotCreate, kCannotWrite, kDone};

// The caption of the error boxes.
inline constexpr const char* kErrorCaption = "Błąd";
// The caption of the completion box, with the seed of the run: the one way to
// make the same file again.
std::string DoneCaption(std::uint32_t seed);

}  // namespace kolvento::window_words
