#pragma once

#include <cstring>
#include <string>
#include <utility>

#include "l10n/messages.h"

namespace kolvento {

// The result of an operation that can fail: ok, or an error with a message
// that says what went wrong in words a person can act on.
class Status {
 public:
  static Status Ok() { return {}; }
  static Status Error(std::string message) { return Status(std::move(message)); }
  // An operation cut short because the program was asked to stop: not a
  // failure of the file or the disk, and told as a stop.
  static Status Stopped() {
    Status status(Tr("stopped"));
    status.stopped_ = true;
    return status;
  }

  bool ok() const { return !failed_; }
  bool stopped() const { return stopped_; }
  const std::string& message() const { return message_; }

 private:
  Status() = default;
  explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  bool stopped_ = false;
  std::string message_;
};

// A failed system call on `path`: `action`, a message with one %s for the
// path, then the system's own words for the cause, both in the user's
// language: "cannot open out.bin: Is a directory".
inline Status ErrnoError(const char* action, const std::string& path, int error) {
  return Status::Error(FormatMessage(Tr(action), path.c_str()) + ": " + std::strerror(error));
}

}  // namespace kolvento
