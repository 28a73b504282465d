#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kolvento {

// A set of telephone numbers, strings of 1 to 31 digits: the numbers a
// population already holds, which a pattern's draws must skip. Each is
// packed into 16 bytes, a digit to 4 bits, in an open-addressed table never
// more than half full: some 32 to 64 bytes a number, where a set of strings
// takes about 70.
class NumberSet {
 public:
  // Adds `number`; false when it was there already.
  bool Insert(std::string_view number);
  bool Contains(std::string_view number) const;
  std::size_t size() const { return used_; }

 private:
  // The digits as 1 to 10, 4 bits each, from the lowest bits of `low`
  // on; as no digit packs to 0, the first 0 ends the number, and no number
  // packs to the empty key.
  struct Key {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };

  static Key Pack(std::string_view number);
  bool Empty(const Key& key) const { return key == Key{}; }
  // The slot that holds `key`, or the empty slot where it would go.
  std::size_t SlotOf(const Key& key) const;
  void Grow();

  std::vector<Key> slots_;  // a power of two of them, or none yet
  std::size_t used_ = 0;
};

}  // namespace kolvento
