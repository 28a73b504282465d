#pragma once

// What a run says to the user, in Polish like the rest of the program.
namespace kolvento::texts {

inline constexpr const char* kErrorCaption = "Błąd";
inline constexpr const char* kCannotCreate = "Nie można utworzyć pliku.";
inline constexpr const char* kCannotWrite = "Nie można zapisać pliku.";
inline constexpr const char* kDoneCaption = "Kolvento";
// With the seed of the run, the one way to make the same file again.
inline constexpr const char* kDoneCaptionWithSeed = "Kolvento – ziarno %u";
inline constexpr const char* kDone = "Plik wygenerowany.";

}  // namespace kolvento::texts
