#pragma once

// How the Windows file system waits for a file another program holds, and
// how it picks its rename, apart from the calls themselves, so that the
// choices are tested where Wine would never make them. No windows.h here.
#include <atomic>
#include <cstdint>

namespace kolvento::windows {

// Win32's numbers for the errors these choices turn on.
inline constexpr std::uint32_t kAccessDenied = 5;       // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t kInvalidFunction = 1;    // ERROR_INVALID_FUNCTION
inline constexpr std::uint32_t kSharingViolation = 32;  // ERROR_SHARING_VIOLATION
inline constexpr std::uint32_t kLockViolation = 33;     // ERROR_LOCK_VIOLATION
inline constexpr std::uint32_t kNotSupported = 50;      // ERROR_NOT_SUPPORTED
inline constexpr std::uint32_t kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER

// Whether `error` is another program's hold on the file (an antivirus, the
// indexer, a viewer), which goes when it lets go: a sharing violation or a
// lock, or a refused access to a file that is not read-only, which is how
// Windows refuses to replace or move a file held open.
inline bool IsHeldByAnother(std::uint32_t error, bool read_only) {
  return error == kSharingViolation || error == kLockViolation || (error == kAccessDenied && !read_only);
}

// Runs `call` (0 when it succeeded, the error otherwise) up to `tries`
// times for as long as it fails because another program holds the file
// (`read_only()` tells whether the file is read-only), calling `pause()`
// between tries; a stop (`stopped()`) ends the wait. The last error, or 0.
template <typename Call, typename ReadOnly, typename Pause, typename Stopped>
std::uint32_t RetriedWhileHeld(int tries, Call call, ReadOnly read_only, Pause pause, Stopped stopped) {
  std::uint32_t error = call();
  for (int attempt = 1; attempt < tries && error != 0; ++attempt) {
    if (!IsHeldByAnother(error, read_only()) || stopped()) break;
    pause();
    error = call();
  }
  return error;
}

// A call by handle with POSIX semantics where the system has it (a rename:
// the replaced file's readers keep it, and a target open with delete
// sharing is replaced; a removal: the name goes at once, though the file is
// still open); the older call where the system says it has not (Wine, FAT,
// Windows before 10 1607: ERROR_INVALID_PARAMETER, or that the call is not
// supported), which `posix_missing` then remembers for the process.
template <typename ByHandle, typename Older>
std::uint32_t PosixOrFallback(std::atomic<bool>& posix_missing, ByHandle by_handle, Older older) {
  if (!posix_missing.load()) {
    const std::uint32_t error = by_handle();
    if (error != kInvalidParameter && error != kNotSupported && error != kInvalidFunction) return error;
    posix_missing.store(true);
  }
  return older();
}

}  // namespace kolvento::windows
