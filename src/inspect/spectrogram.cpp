#include "inspect/spectrogram.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace kolvento {
namespace {

struct PlanDeleter {
  void operator()(fftw_plan_s* plan) const { fftw_destroy_plan(plan); }
};
struct BufferDeleter {
  void operator()(void* buffer) const { fftw_free(buffer); }
};

}  // namespace

Spectrogram SpectrogramOf(std::span<const std::int16_t> samples) {
  Spectrogram out;
  if (samples.empty()) return out;
  out.frames = samples.size() <= kSpectrogramWindow
                   ? 1
                   : (samples.size() - kSpectrogramWindow + kSpectrogramHop - 1) / kSpectrogramHop + 1;

  const std::unique_ptr<double, BufferDeleter> frame(fftw_alloc_real(kSpectrogramWindow));
  const std::unique_ptr<fftw_complex, BufferDeleter> spectrum(fftw_alloc_complex(kSpectrogramBins));
  // FFTW_ESTIMATE: a plan made at once, without timing trial transforms,
  // for a few hundred frames per recording.
  const std::unique_ptr<fftw_plan_s, PlanDeleter> plan(fftw_plan_dft_r2c_1d(
      static_cast<int>(kSpectrogramWindow), frame.get(), spectrum.get(), FFTW_ESTIMATE | FFTW_DESTROY_INPUT));

  std::array<double, kSpectrogramWindow> hann{};
  for (std::size_t i = 0; i < kSpectrogramWindow; ++i) {
    hann[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / kSpectrogramWindow);
  }
  std::vector<double> power(out.frames * kSpectrogramBins);
  for (std::size_t f = 0; f < out.frames; ++f) {
    const std::size_t start = f * kSpectrogramHop;
    for (std::size_t i = 0; i < kSpectrogramWindow; ++i) {
      const double sample = start + i < samples.size() ? samples[start + i] : 0.0;
      frame.get()[i] = sample * hann[i];
    }
    fftw_execute(plan.get());
    for (std::size_t b = 0; b < kSpectrogramBins; ++b) {
      const double re = spectrum.get()[b][0];
      const double im = spectrum.get()[b][1];
      power[f * kSpectrogramBins + b] = re * re + im * im;
    }
  }

  const double loudest = *std::ranges::max_element(power);
  out.levels.resize(power.size());
  if (loudest <= 0) return out;  // silence throughout: every level 0
  for (std::size_t i = 0; i < power.size(); ++i) {
    const double below = power[i] > 0 ? -10 * std::log10(power[i] / loudest) : kSpectrogramRangeDb;
    const double level = 255 * (1 - std::min(below, kSpectrogramRangeDb) / kSpectrogramRangeDb);
    out.levels[i] = static_cast<std::uint8_t>(std::lround(level));
  }
  return out;
}

}  // namespace kolvento
