#pragma once

#include <cstdint>
#include <optional>

namespace kolvento {

// What a run tells the front end that started it (the window, the terminal)
// while it runs, and the one thing it asks of it. The run says nothing to the
// user itself: each front end words the run's outcome in its own language.
// A RunObserver as it is watches nothing and never stops the run.
class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // The output is open and `calls` calls are about to be made, drawn from
  // `seed` (none when the run was given its own random source). A front end
  // that must tell the seed before anything is written does it here;
  // StopRequested() is asked next.
  virtual void Started(std::optional<std::uint32_t> /*seed*/, std::int64_t /*calls*/) {}

  // After every call, with the calls made so far.
  virtual void CallMade(std::int64_t /*calls_made*/) {}

  // Asked before the first call and after every call. The window never stops
  // a run; the terminal front end does when it is interrupted, or when it
  // could not tell the seed.
  virtual bool StopRequested() { return false; }
};

}  // namespace kolvento
