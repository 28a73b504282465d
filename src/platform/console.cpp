/*
 * Passes a tool's text unchanged, byte for byte, to the two standard streams. Say() and Refuse()
 * both end in Err(), which drops its write status, so here only Out() can alter lost_output().
 */
#include "platform/console.h"

#include <utility>

#include "platform/program_frame.h"
#include "platform/stream_output.h"

namespace kolvento {
namespace {

Status Write(OutputFile& out, std::string_view text) {
  return out.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

Console::Console(FileSystem& file_system, std::string program)
    : program_(std::move(program)),
      out_(StandardStreamOutput(file_system, StandardStream::kOutput)),
      err_(StandardStreamOutput(file_system, StandardStream::kError)) {}

void Console::Out(std::string_view text) {
  if (const Status written = Write(*out_, text); !written.ok()) NoteLostOutput(written);
}

void Console::Err(std::string_view text) { (void)Write(*err_, text); }

void Console::Say(std::string_view message) { Err(program_ + ": " + std::string(message) + "\n"); }

int Console::Refuse(std::string_view message) {
  Say(message);
  // The status is only returned: the caller must still end the run with it.
  return kExitUsage;
}

}  // namespace kolvento
