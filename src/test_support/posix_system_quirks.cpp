/*
 * On POSIX, unlinking drops the name at once, even while descriptors stay open.
 */
#include "test_support/system_quirks.h"

namespace kolvento::test {

bool RemovedNameStaysWhileOpen() { return false; }

}  // namespace kolvento::test
