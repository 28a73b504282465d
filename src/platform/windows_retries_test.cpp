/*
 * Drives RetriedWhileHeld and PosixOrFallback with scripted error numbers, so no file is touched
 * and no pause takes any time. Both tests walk a table of cases, hand over lambdas that record
 * what was run, and compare the returned error and those records with the row. For the retries a
 * Script plays the call and keeps the counts; for the fallback, plain flags show which of the two
 * calls ran.
 */
#include "platform/windows_retries.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolvento::windows {
namespace {

// The errors a call gives, one a try, then success.
struct Script {
  std::vector<std::uint32_t> errors;
  int calls = 0;
  int pauses = 0;
  std::uint32_t operator()() {
    // The count goes up even past the end of the list, so the successful call is counted too: two
    // errors make three calls.
    const auto call = static_cast<std::size_t>(calls++);
    return call < errors.size() ? errors[call] : 0;
  }
};

TEST(WindowsRetriesTest, WaitsOnlyForAHoldThatCanGoAndOnlyForSoLong) {
  struct Case {
    const char* comment;
    std::vector<std::uint32_t> errors;
    bool read_only;
    bool stopped;
    std::uint32_t result;
    // With 5 tries, ten violations give 5 calls and 4 pauses, and the fifth error is returned.
    int calls;
  };
  const Case cases[] = {
      {"at once", {}, false, false, 0, 1},
      {"a sharing violation that goes", {kSharingViolation, kSharingViolation}, false, false, 0, 3},
      {"a lock that goes", {kLockViolation}, false, false, 0, 2},
      {"a refused access to a file held open", {kAccessDenied, kAccessDenied}, false, false, 0, 3},
      {"a read-only file is refused for good", {kAccessDenied}, true, false, kAccessDenied, 1},
      {"another error is not waited for", {kInvalidParameter}, false, false, kInvalidParameter, 1},
      {"a hold that outlasts the wait", std::vector<std::uint32_t>(10, kSharingViolation), false, false,
       kSharingViolation, 5},
      {"a stop ends the wait", {kSharingViolation, kSharingViolation}, false, true, kSharingViolation, 1},
  };
  for (const Case& c : cases) {
    Script script{c.errors};
    // The callables are taken by value: the lambdas refer to the one script, where a Script passed
    // directly would count in a copy.
    const std::uint32_t result = RetriedWhileHeld(
        5, [&] { return script(); }, [&] { return c.read_only; }, [&] { ++script.pauses; }, [&] { return c.stopped; });
    EXPECT_EQ(result, c.result) << c.comment;
    EXPECT_EQ(script.calls, c.calls) << c.comment;
    EXPECT_EQ(script.pauses, c.calls - 1) << c.comment << ": a pause between tries, none after the last";
  }
}

// Wine and older systems have no rename by handle with POSIX semantics:
// their refusal sends this and every later rename to MoveFileExW, while a
// real failure of the rename by handle is the rename's failure.
TEST(WindowsRetriesTest, FallsBackToMoveFileOnlyWhereTheRenameByHandleIsMissing) {
  struct Case {
    const char* comment;
    std::uint32_t by_handle;
    std::uint32_t result;
    bool moved;
    bool missing_after;
  };
  const Case cases[] = {
      {"renamed by handle", 0, 0, false, false},
      {"Wine's invalid parameter", kInvalidParameter, 0, true, true},
      {"a file system without it", kNotSupported, 0, true, true},
      {"an old system", kInvalidFunction, 0, true, true},
      {"a target held open", kSharingViolation, kSharingViolation, false, false},
      {"access denied", kAccessDenied, kAccessDenied, false, false},
  };
  for (const Case& c : cases) {
    // Fresh for each row, since one fallback sets it and later rows would then skip the call by
    // handle.
    std::atomic<bool> missing{false};
    bool moved = false;
    const std::uint32_t result = PosixOrFallback(
        missing, [&] { return c.by_handle; },
        [&] {
          moved = true;
          return std::uint32_t{0};
        });
    EXPECT_EQ(result, c.result) << c.comment;
    EXPECT_EQ(moved, c.moved) << c.comment;
    EXPECT_EQ(missing.load(), c.missing_after) << c.comment;
  }
  // Set as a fallback leaves it. Both calls return 0 here, so only the flag below tells which ran.
  std::atomic<bool> missing{true};
  bool tried_by_handle = false;
  PosixOrFallback(
      missing,
      [&] {
        tried_by_handle = true;
        return std::uint32_t{0};
      },
      [] { return std::uint32_t{0}; });
  EXPECT_FALSE(tried_by_handle) << "once known to be missing, it is not tried again";
}

}  // namespace
}  // namespace kolvento::windows
