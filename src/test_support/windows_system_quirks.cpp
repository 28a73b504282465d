#include <windows.h>

#include "test_support/system_quirks.h"

namespace kolvento::test {

// Wine is known by the function its ntdll has and Windows' has not.
bool RemovedNameStaysWhileOpen() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace kolvento::test
