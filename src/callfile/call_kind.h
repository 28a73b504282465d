#pragma once

#include <cstdint>

namespace kolvento {

// The kind of a call, stored as one byte in its record. The kind decides
// which of the record's fields are filled and whether the call goes into the
// file with recordings; the predicates below are the only place that says so.
// A damaged record may hold any byte: IsKnownKind tells.
enum class CallKind : std::uint8_t { k0 = 0, k1 = 1, k2 = 2, k3 = 3 };

inline constexpr int kCallKindCount = 4;

// The kind as the number the file stores, for messages and exports.
constexpr int KindNumber(CallKind kind) { return static_cast<int>(kind); }

constexpr bool IsKnownKind(CallKind kind) { return KindNumber(kind) < kCallKindCount; }

// Kinds 1 and 3, the "odd" kinds, carry odd_code4 and odd_digit.
constexpr bool IsOddKind(CallKind kind) { return kind == CallKind::k1 || kind == CallKind::k3; }

// Kind 1 alone carries value999 and its copy.
constexpr bool CarriesValue999(CallKind kind) { return kind == CallKind::k1; }

// Kinds 0 and 1 alone go into the file with recordings, each with its
// recording; kinds 2 and 3 have no place there.
constexpr bool HasRecording(CallKind kind) { return kind == CallKind::k0 || kind == CallKind::k1; }

}  // namespace kolvento
