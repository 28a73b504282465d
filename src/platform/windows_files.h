#pragma once

// The pieces of the real file system on Windows, shared by its parts. A
// handle is a void* here, as windows.h defines HANDLE, so that its macros
// stay out of this header.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/reserved_names.h"

namespace kolvento::windows {

using Handle = void*;

// Whose a handle is.
enum class Held {
  kBorrowed,        // the process's own (a standard stream): never closed here
  kOpenedExisting,  // opened by name on something that was there: closed by Flush()
  kMade,            // a file of the program's own: kept open, for its lock, until it goes
};

// Reads `handle`; closes it when the input goes if `owned`.
std::unique_ptr<InputFile> HandleInput(Handle handle, std::string name, bool owned);
// Writes to `handle`, gathered until Flush() when `pace` says so; a
// console gets whole characters in UTF-16. `stream` is the descriptor
// number of the standard stream it is (kStandardOutputDescriptor, ...), or
// -1, for a broken pipe to be noted on.
std::unique_ptr<WritableFile> HandleFile(Handle handle, std::string name, Held held, Pace pace, int stream);

// An exclusive lock on the file `handle` stands for, without waiting; the
// system drops it with the handle, however the process ends.
LockAttempt LockHandle(Handle handle, const std::string& name);

// What `handle` stands for: a file or directory on a volume (the volume's
// serial number and the file's index as device and inode), a pipe, a
// device, the console.
IdentifiedFile IdentifyHandle(Handle handle, const std::string& name);

// The identities of the devices Windows has by name, which no volume holds.
FileIdentity DeviceIdentity(DeviceName device);

}  // namespace kolvento::windows
