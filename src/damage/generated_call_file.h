#pragma once

#include <memory>
#include <span>

#include "platform/file_system.h"
#include "run/generation_run.h"

namespace kolvento {

// The call file that kolvento-cli writes for the settings' seed, count and
// mode, read as it is made: the generation run itself goes on in a thread of
// its own and hands its bytes over through a bounded buffer, so no file is
// written and memory does not grow with the count. settings.seed must be set.
class GeneratedCallFile final : public InputFile {
 public:
  explicit GeneratedCallFile(RunSettings settings);
  // Stops the run if it is still going, and waits for it.
  ~GeneratedCallFile() override;
  GeneratedCallFile(const GeneratedCallFile&) = delete;
  GeneratedCallFile& operator=(const GeneratedCallFile&) = delete;

  ReadResult Read(std::span<std::uint8_t> buffer) override;

  class Channel;

 private:
  std::unique_ptr<Channel> channel_;
};

}  // namespace kolvento
