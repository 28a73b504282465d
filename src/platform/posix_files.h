#pragma once

// The pieces of the real file system, shared by its parts.
#include <sys/stat.h>

#include <memory>
#include <span>
#include <string>

#include "platform/file_system.h"

namespace kolvento::posix {

// Writes all of `bytes` to `fd`, retrying short and interrupted writes.
Status WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& name);

// Reads `fd`; closes it when the input goes if `owned`.
std::unique_ptr<InputFile> DescriptorInput(int fd, std::string name, bool owned);
// Writes to `fd`; closes it on Close() or Discard() if `owned`.
std::unique_ptr<OutputFile> DescriptorOutput(int fd, std::string name, bool owned);
// Writes to `fd` gathered (GatheredWrites) until Close(); closes it on
// Close() or Discard() if `owned`.
std::unique_ptr<OutputFile> GatheredDescriptorOutput(int fd, std::string name, bool owned);

CreatedFile CreateReplacement(const std::string& final_path);
CreatedDirectory CreateDirectoryReplacement(const std::string& final_path, const EarlierOutput& earlier);

FileIdentity IdentityOf(const struct stat& info);

}  // namespace kolvento::posix
