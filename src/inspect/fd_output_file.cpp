/*
 * Writes a whole span to a descriptor, going on after partial writes and interrupted calls, and
 * stops with an error at the first other failure.
 */
#include "inspect/fd_output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kolvento {

Status FdOutputFile::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Status::Error("write: " + std::string(std::strerror(errno)));
    }
    // An empty write leaves the span unchanged, so going on could loop forever.
    if (written == 0) return Status::Error("write: nothing written");
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return Status::Ok();
}

}  // namespace kolvento
