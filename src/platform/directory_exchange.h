#pragma once

#include <string>

#include "platform/file_system.h"

namespace kolvento {

// The three steps a directory's exchange is made of where the system has no
// exchange of its own (Windows): whatever it is built on provides them.
class DirectoryMoves {
 public:
  virtual ~DirectoryMoves() = default;

  // Gives the directory at `from` the name `to`, which must be free; a
  // failure names `name`.
  virtual Status Move(const std::string& from, const std::string& to, const std::string& name) = 0;
  // Removes the directory at `path` with everything in it.
  virtual Status Remove(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
};

// The steps through a file system's own calls: a move is its publish of a
// new directory, a removal its Remove().
class SeamDirectoryMoves final : public DirectoryMoves {
 public:
  explicit SeamDirectoryMoves(FileSystem& file_system) : file_system_(file_system) {}
  Status Move(const std::string& from, const std::string& to, const std::string& name) override;
  Status Remove(const std::string& path) override;
  bool Exists(const std::string& path) override;

 private:
  FileSystem& file_system_;
};

// Where the directory at `to` waits while the one built at `from` (its
// temporary name) takes its place: a name of the temporary form beside
// them, so that it is never taken for an output, and fixed, so that the
// next run finds it.
std::string AsidePathFor(const std::string& from);

// Puts the directory at `from` at `to`, where another one stands, in three
// steps: the old one moved aside, the new one moved in, the old one
// removed. A move in that fails moves the old one back at once. A kill
// between the steps leaves `to` briefly without a directory, or the old one
// aside; RecoverMovedAside() puts that right. A failure to remove the old one
// is no failure of the exchange: the next run's recovery removes it.
Status ExchangeByMovingAside(DirectoryMoves& moves, const std::string& from, const std::string& to,
                             const std::string& name);

// Completes or undoes an exchange that a kill cut short, so that `to` holds
// one whole directory, the old or the new:
// - `to` there and the old one aside: the new one is in, the old one goes;
// - the old one aside and nothing at `to`: it goes back.
// A directory left at `from` is the caller's leftover, taken over (emptied)
// or refused under its lock as on every system.
Status RecoverMovedAside(DirectoryMoves& moves, const std::string& from, const std::string& to);

}  // namespace kolvento
