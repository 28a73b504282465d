#pragma once

namespace kolvento::test {

// Whether a file's name stays after its removal for as long as the file is
// open, as under Wine, where a test that makes a new file there at once
// cannot. Windows' NTFS and Linux remove the name at once.
bool RemovedNameStaysWhileOpen();

}  // namespace kolvento::test
