#pragma once

#include <cstdint>
#include <string_view>

namespace kolvento {

enum class MessageIcon { kError, kInformation };

// What a run asks of the window that started it. The window implements it on
// Qt, the terminal front end on stderr, and tests with a recording fake.
class WindowServices {
 public:
  virtual ~WindowServices() = default;

  virtual void SetProgressMaximum(int maximum) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual int ProgressPosition() const = 0;

  // While disabled the window takes no input, so the count and mode cannot
  // change and no second run can start.
  virtual void DisableWindow() = 0;
  virtual void EnableWindow() = 0;

  // Lets every pending window event be handled (repainting, above all).
  virtual void HandlePendingEvents() = 0;

  // A modal box with a single OK button; returns once it is closed.
  virtual void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) = 0;

  // The file is open and the calls are about to be drawn from `seed`. A
  // front end that must tell the seed before anything is written does it
  // here; StopRequested() is asked next.
  virtual void BeforeFirstCall(std::uint32_t /*seed*/) {}

  // Asked before the first call and after every call. The window never stops
  // a run; the terminal front end does when it is interrupted, or when it
  // could not tell the seed.
  virtual bool StopRequested() { return false; }
};

}  // namespace kolvento
