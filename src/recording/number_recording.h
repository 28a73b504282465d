#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"
#include "record/call_record.h"

namespace kolvento {

// A number recording is a WAV image (G.711 A-law, 8000 samples/s, mono) that
// voices a call's telephone number digit by digit. In the file with
// recordings it follows its call's record directly, and the record's
// recording_length gives its size.

inline constexpr std::size_t kRecordingHeaderSize = 46;
using RecordingHeaderBytes = std::array<std::uint8_t, kRecordingHeaderSize>;

// Kinds 2 and 3 have no place in the file with recordings.
constexpr bool HasRecording(std::uint8_t kind) { return kind != 2 && kind != 3; }

// Sample bytes that voice `number`: the clip lengths of its digits '0'..'9'.
// Any other character is not voiced and adds nothing.
std::uint32_t RecordingDataLength(std::string_view number);

// The whole recording of `number`, header included.
std::uint32_t RecordingLength(std::string_view number);

// The WAV header of a recording with `data_length` sample bytes. The data
// chunk is not padded when data_length is odd, and the RIFF size says so.
RecordingHeaderBytes RecordingHeader(std::uint32_t data_length);

// Writes one call to the file with recordings: for kinds 2 and 3 nothing;
// otherwise the record, with recording_length set, then the recording of its
// number. Nothing else in the record changes. Stops at the first write that
// fails and returns its status; the file is then incomplete and the caller
// is expected to discard it.
Status WriteCallWithRecording(CallRecord& record, OutputFile& file);

}  // namespace kolvento
