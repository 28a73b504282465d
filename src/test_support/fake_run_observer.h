#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/run_observer.h"

namespace kolvento::test {

// A run's observer for tests: logs what the run reported, in order, and asks
// to stop once a given number of calls is made.
class FakeRunObserver : public RunObserver {
 public:
  void Started(std::optional<std::uint32_t> seed, std::int64_t calls) override {
    calls_ = calls;
    calls_made_ = 0;
    log.push_back("started, seed " + (seed ? std::to_string(*seed) : std::string("none")) + ", " +
                  std::to_string(calls) + " calls");
  }
  void CallMade(std::int64_t calls_made) override {
    if (calls_made != calls_made_ + 1) log.push_back("out of order: " + std::to_string(calls_made));
    calls_made_ = calls_made;
    if (log_every_call) log.push_back("call " + std::to_string(calls_made));
  }
  bool StopRequested() override { return stop_after_calls >= 0 && calls_made_ >= stop_after_calls; }

  std::int64_t calls() const { return calls_; }
  std::int64_t calls_made() const { return calls_made_; }

  std::vector<std::string> log;
  bool log_every_call = false;
  std::int64_t stop_after_calls = -1;  // ask to stop once this many calls are made

 private:
  std::int64_t calls_ = 0;
  std::int64_t calls_made_ = 0;
};

}  // namespace kolvento::test
