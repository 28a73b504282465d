#pragma once

#include <cstring>
#include <string>
#include <utility>

namespace kolvento {

// The result of an operation that can fail: ok, or an error with a message
// that says what went wrong in words a person can act on.
class Status {
 public:
  static Status Ok() { return {}; }
  static Status Error(std::string message) { return Status(std::move(message)); }

  bool ok() const { return !failed_; }
  const std::string& message() const { return message_; }

 private:
  Status() = default;
  explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  std::string message_;
};

// A failed system call on `path`, in the system's own words: "open out.bin: Is a directory".
inline Status ErrnoError(const std::string& what, const std::string& path, int error) {
  return Status::Error(what + " " + path + ": " + std::strerror(error));
}

}  // namespace kolvento
