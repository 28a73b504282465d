#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/window_services.h"

namespace kolvento::test {

// Window services for tests: keeps the progress bar's state and logs every
// call as one line, so a test can check what the run did and in which order.
class FakeWindowServices : public WindowServices {
 public:
  void SetProgressMaximum(int maximum) override {
    maximum_ = maximum;
    log.push_back("max " + std::to_string(maximum));
  }
  void SetProgressPosition(int position) override {
    position_ = position;
    if (log_every_position || position == 0) log.push_back("position " + std::to_string(position));
  }
  int ProgressPosition() const override { return position_; }
  void DisableWindow() override { log.emplace_back("disable"); }
  void EnableWindow() override { log.emplace_back("enable"); }
  void HandlePendingEvents() override { ++events_handled; }
  void BeforeFirstCall(std::uint32_t seed) override { log.push_back("seed " + std::to_string(seed)); }
  void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override {
    log.push_back(std::string(icon == MessageIcon::kError ? "error" : "info") + " [" + std::string(caption) + "] " +
                  std::string(text));
  }
  bool StopRequested() override { return stop_after_calls >= 0 && position_ >= stop_after_calls; }

  int maximum() const { return maximum_; }

  std::vector<std::string> log;
  bool log_every_position = false;
  int events_handled = 0;
  int stop_after_calls = -1;  // ask to stop once the progress reaches this

 private:
  int maximum_ = 0;
  int position_ = 0;
};

}  // namespace kolvento::test
