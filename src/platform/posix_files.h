#pragma once

// The pieces of the real file system, shared by its parts.
#include <sys/stat.h>

#include <memory>
#include <span>
#include <string>

#include "platform/file_system.h"

namespace kolvento::posix {

// Writes all of `bytes` to `fd`, retrying short and interrupted writes.
Status WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& name);

// Whose a descriptor is.
enum class Held {
  kBorrowed,        // the process's own (a standard stream): never closed here
  kOpenedExisting,  // opened by name on something that was there: closed by Flush()
  kMade,            // a file of the program's own: kept open, for its lock, until it goes
};

// Reads `fd`; closes it when the input goes if `owned`.
std::unique_ptr<InputFile> DescriptorInput(int fd, std::string name, bool owned);
// Writes to `fd`, gathered (GatheredWrites) until Flush() when `pace` says
// so.
std::unique_ptr<WritableFile> DescriptorFile(int fd, std::string name, Held held, Pace pace);

// An exclusive lock on what `fd` stands for, without waiting.
LockAttempt LockDescriptor(int fd, const std::string& name);

// What the status of a file says of it; `terminal` and `write_denied` are
// the caller's to fill in.
FileIdentity IdentityOf(const struct stat& info);

}  // namespace kolvento::posix
