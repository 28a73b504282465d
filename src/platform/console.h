#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/output_file.h"

namespace kolvento {

// A terminal tool's messages, on its standard output and standard error,
// each written as it comes. A failed write to standard output is remembered
// for the tool to tell at its end (and the frame reports it too); standard
// error that cannot be written cannot be told about anything.
class Console {
 public:
  // `program` begins the lines the tool says of itself: "kolvento-inspect".
  Console(FileSystem& file_system, std::string program);

  void Out(std::string_view text);
  void Err(std::string_view text);
  // "program: message" as a line on standard error.
  void Say(std::string_view message);
  // Says `message` and returns the usage error's exit status.
  int Refuse(std::string_view message);

  OutputFile& out() { return *out_; }
  OutputFile& err() { return *err_; }
  // The first failed write to standard output, or ok; one of data written
  // there apart from the messages is noted here too.
  const Status& lost_output() const { return lost_output_; }
  void NoteLostOutput(const Status& failure) {
    if (lost_output_.ok()) lost_output_ = failure;
  }

 private:
  std::string program_;
  std::unique_ptr<OutputFile> out_;
  std::unique_ptr<OutputFile> err_;
  Status lost_output_ = Status::Ok();
};

}  // namespace kolvento
