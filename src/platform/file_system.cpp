/*
 * Derives a hidden temporary name beside the final path, in the same directory.
 */
#include "platform/file_system.h"

namespace kolvento {

std::string TemporaryPathFor(const std::string& final_path) {
  const std::size_t slash = final_path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  // `out/a` gives `out/.a.kolvento-tmp`; without a slash, `a` gives `.a.kolvento-tmp`.
  return final_path.substr(0, name_start) + "." + final_path.substr(name_start) + ".kolvento-tmp";
}

}  // namespace kolvento
