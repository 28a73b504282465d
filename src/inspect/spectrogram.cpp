/*
 * Turns samples into a grid of byte levels in two passes. The first windows each frame, transforms
 * it and stores the power of every bin; the second scales all powers against the loudest one. The
 * scale depends on the whole recording, so no level can be set until every frame is done.
 */
#include "inspect/spectrogram.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>

namespace kolvento {
namespace {

struct ConfigDeleter {
  void operator()(kiss_fftr_state* config) const { kiss_fftr_free(config); }
};

const std::array<float, kSpectrogramWindow>& HannWindow() {
  static const std::array<float, kSpectrogramWindow> window = [] {
    std::array<float, kSpectrogramWindow> hann{};
    for (std::size_t i = 0; i < kSpectrogramWindow; ++i) {
      // Dividing by the window's length, not by one less, gives the periodic form: 0 at i = 0 and
      // 1 at i = 128.
      hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                                        static_cast<double>(kSpectrogramWindow)));
    }
    return hann;
  }();
  return window;
}

}  // namespace

Spectrogram SpectrogramOf(std::span<const std::int16_t> samples) {
  Spectrogram out;
  if (samples.empty()) return out;
  // The division rounds up so that the last samples get a frame: 256 samples give 1, 257 give 2,
  // 337 give 3. Short input is handled apart because the unsigned subtraction would wrap.
  out.frames = samples.size() <= kSpectrogramWindow
                   ? 1
                   : (samples.size() - kSpectrogramWindow + kSpectrogramHop - 1) / kSpectrogramHop + 1;

  const std::unique_ptr<kiss_fftr_state, ConfigDeleter> config(
      kiss_fftr_alloc(static_cast<int>(kSpectrogramWindow), 0, nullptr, nullptr));
  if (!config) throw std::bad_alloc();
  const std::array<float, kSpectrogramWindow>& hann = HannWindow();
  std::array<float, kSpectrogramWindow> frame{};
  std::array<kiss_fft_cpx, kSpectrogramBins> spectrum{};
  // Single precision throughout: 16-bit samples and 256 levels need no more.
  std::vector<float> power(out.frames * kSpectrogramBins);
  for (std::size_t f = 0; f < out.frames; ++f) {
    const std::size_t start = f * kSpectrogramHop;
    for (std::size_t i = 0; i < kSpectrogramWindow; ++i) {
      const float sample = start + i < samples.size() ? static_cast<float>(samples[start + i]) : 0.0f;
      frame[i] = sample * hann[i];
    }
    kiss_fftr(config.get(), frame.data(), spectrum.data());
    for (std::size_t b = 0; b < kSpectrogramBins; ++b) {
      // This is the squared magnitude, so decibels are 10 times its logarithm, not 20.
      power[f * kSpectrogramBins + b] = spectrum[b].r * spectrum[b].r + spectrum[b].i * spectrum[b].i;
    }
  }

  const float loudest = *std::ranges::max_element(power);
  out.levels.resize(power.size());
  if (loudest <= 0) return out;  // silence throughout: every level 0
  // A level is 255 at the loudest power and 0 at kSpectrogramRangeDb below
  // it or further. The logarithm, most of the work, is skipped for powers
  // below the range.
  const auto quietest = static_cast<float>(loudest * std::pow(10.0, -kSpectrogramRangeDb / 10));
  // Levels lost for each halving of the power: 255 * 10 * 0.30103 / 90, about 8.53.
  const auto levels_per_log2 =
      static_cast<float>(255 * 10 * std::numbers::log10e / std::numbers::log2e / kSpectrogramRangeDb);
  const float inverse_loudest = 1 / loudest;
  for (std::size_t i = 0; i < power.size(); ++i) {
    if (power[i] <= quietest) continue;  // level 0
    // A thousandth of the loudest power is 30 dB down, which gives 255 - 85 = 170.
    const float level = 255 + levels_per_log2 * std::log2(power[i] * inverse_loudest);
    out.levels[i] = static_cast<std::uint8_t>(std::clamp(level + 0.5f, 0.0f, 255.0f));
  }
  return out;
}

}  // namespace kolvento
