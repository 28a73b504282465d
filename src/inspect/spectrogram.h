#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kolvento {

// How loud each band of frequencies is over a recording's time: frames of
// kSpectrogramWindow samples under a Hann window, kSpectrogramHop apart, each
// turned into the magnitudes of its kSpectrogramBins frequencies (0 to 4000
// Hz at 8000 samples a second) by a real FFT (KISS FFT).
inline constexpr std::size_t kSpectrogramWindow = 256;  // 32 ms
inline constexpr std::size_t kSpectrogramHop = 80;      // 10 ms
inline constexpr std::size_t kSpectrogramBins = kSpectrogramWindow / 2 + 1;
// Levels below the loudest by more than this are drawn as silence.
inline constexpr double kSpectrogramRangeDb = 90;

struct Spectrogram {
  std::size_t frames = 0;
  // frames x kSpectrogramBins levels, frame by frame, the lowest frequency
  // first: 255 for the loudest cell of the recording, down to 0 for
  // kSpectrogramRangeDb below it or quieter, in steps of equal decibels.
  std::vector<std::uint8_t> levels;
};

// The spectrogram of 16-bit samples. A recording shorter than one window
// is padded with silence to one frame; none gives no frames.
Spectrogram SpectrogramOf(std::span<const std::int16_t> samples);

}  // namespace kolvento
