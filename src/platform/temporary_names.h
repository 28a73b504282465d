#pragma once

#include <string>

namespace kolvento {

// The temporary name of a file or directory on its way to `final_path`:
// hidden, in the same directory, so that the rename that finishes it stays on
// one file system. "dir/Rozmowy.XR6" -> "dir/.Rozmowy.XR6.kolvento-tmp". A
// name too long to take the additions keeps its start and gets a digest of
// the whole name instead, so that it still fits and is still the same on
// every run: a run killed outright leaves its temporary there, and the next
// run on the same name must find it again.
std::string TemporaryPathFor(const std::string& final_path);

// Whether `path` has the form of a temporary name: such a name is never an
// output, since it would be taken for a leftover and reused.
bool IsTemporaryPath(const std::string& path);

}  // namespace kolvento
