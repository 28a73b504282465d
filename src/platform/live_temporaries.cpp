/*
 * Keeps one process-wide list of pointers to live temporaries behind a mutex; registering appends,
 * unregistering erases by address, and the final sweep discards from the back.
 */
#include "platform/live_temporaries.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kolvento {
namespace {

std::mutex g_mutex;
std::vector<LiveTemporary*>& Registered() {
  static std::vector<LiveTemporary*> registered;
  return registered;
}

}  // namespace

void RegisterLiveTemporary(LiveTemporary& temporary) {
  const std::lock_guard lock(g_mutex);
  Registered().push_back(&temporary);
}

void UnregisterLiveTemporary(LiveTemporary& temporary) {
  const std::lock_guard lock(g_mutex);
  std::erase(Registered(), &temporary);
}

std::size_t DiscardLiveTemporaries() {
  std::vector<LiveTemporary*> live;
  {
    // The lock ends with this block because Discard() unregisters, which locks the same
    // non-recursive mutex again.
    const std::lock_guard lock(g_mutex);
    live = Registered();
  }
  // Each Discard() unregisters itself, so the list is walked as a copy.
  std::reverse(live.begin(), live.end());
  for (LiveTemporary* temporary : live) temporary->Discard();
  return live.size();
}

}  // namespace kolvento
