#pragma once

#include <cstdint>
#include <random>

namespace kolvento {

// The source of every random choice of a run: uniform integers in 0..n-1.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform integer in 0..bound-1; bound is at least 1.
  virtual std::uint32_t Draw(std::uint32_t bound) = 0;
};

// std::mt19937 (whose output sequence the C++ standard fixes) with a bounded
// draw of our own (Lemire's multiply-and-reject), so that a seed gives the
// same file with every standard library.
class Mt19937Source final : public RandomSource {
 public:
  explicit Mt19937Source(std::uint32_t seed) : engine_(seed) {}
  explicit Mt19937Source(std::seed_seq& seeds) : engine_(seeds) {}
  std::uint32_t Draw(std::uint32_t bound) override;

 private:
  std::mt19937 engine_;
};

}  // namespace kolvento
