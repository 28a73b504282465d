#pragma once

#include <cstddef>

namespace kolvento {

// Something a program has on disk only until it publishes or abandons it: a
// replacement's temporary file, a directory built beside the one it replaces.
// While it is live it is registered, so that however the program ends short
// of publishing it (a failure, a stop, a tool that forgot), the program frame
// removes it and nothing else.
class LiveTemporary {
 public:
  virtual ~LiveTemporary() = default;
  // Removes what is on disk and unregisters; a second call does nothing.
  virtual void Discard() = 0;
};

void RegisterLiveTemporary(LiveTemporary& temporary);
void UnregisterLiveTemporary(LiveTemporary& temporary);

// Discards every temporary still registered, the latest first; returns how
// many there were.
std::size_t DiscardLiveTemporaries();

}  // namespace kolvento
