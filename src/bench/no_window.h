#pragma once

#include "run/window_services.h"

namespace kolvento::bench {

// Window services that do nothing, so that the run alone is measured.
class NoWindow final : public WindowServices {
 public:
  void SetProgressMaximum(int) override {}
  void SetProgressPosition(int position) override { position_ = position; }
  int ProgressPosition() const override { return position_; }
  void DisableWindow() override {}
  void EnableWindow() override {}
  void HandlePendingEvents() override {}
  void ShowMessage(std::string_view, std::string_view, MessageIcon) override {}

 private:
  int position_ = 0;
};

}  // namespace kolvento::bench
