#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/output_file.h"

namespace kolvento {

// What a stream carries: data is cut short by a stop between any two writes;
// messages go on, so that the stop itself can be told.
enum class StreamContent { kData, kMessages };

// An output written in place, on a stream that was there before it: a
// standard stream, a pipe, a FIFO, a device. A failed write to standard
// output is also remembered for the program frame to report at the end,
// whoever wrote and then ignored it.
// `name` names it in messages.
std::unique_ptr<OutputFile> StreamOutput(std::unique_ptr<WritableFile> file, std::string name, StreamContent content,
                                         bool standard_output);

// Standard output or standard error for the program's messages, or for data
// as it comes.
std::unique_ptr<OutputFile> StandardStreamOutput(FileSystem& file_system, StandardStream stream,
                                                 StreamContent content = StreamContent::kMessages);

}  // namespace kolvento
