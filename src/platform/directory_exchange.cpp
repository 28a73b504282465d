// A directory's exchange where the system has none: moves and a removal, in
// an order that a kill at any point leaves recoverable.
#include "platform/directory_exchange.h"

#include "platform/temporary_names.h"

namespace kolvento {

Status SeamDirectoryMoves::Move(const std::string& from, const std::string& to, const std::string& name) {
  return file_system_.PublishDirectory(from, to, DirectoryPublish::kNew, name);
}

Status SeamDirectoryMoves::Remove(const std::string& path) { return file_system_.Remove(path); }

bool SeamDirectoryMoves::Exists(const std::string& path) {
  return file_system_.Identify(path, Links::kNoFollow).status.ok();
}

std::string AsidePathFor(const std::string& from) { return TemporaryPathFor(from); }

Status ExchangeByMovingAside(DirectoryMoves& moves, const std::string& from, const std::string& to,
                             const std::string& name) {
  const std::string aside = AsidePathFor(from);
  if (Status moved = moves.Move(to, aside, name); !moved.ok()) return moved;
  if (Status moved_in = moves.Move(from, to, name); !moved_in.ok()) {
    // The old one goes back at once; if even that fails, the next run's
    // recovery moves it back.
    (void)moves.Move(aside, to, name);
    return moved_in;
  }
  (void)moves.Remove(aside);
  return Status::Ok();
}

Status RecoverMovedAside(DirectoryMoves& moves, const std::string& from, const std::string& to) {
  const std::string aside = AsidePathFor(from);
  if (!moves.Exists(aside)) return Status::Ok();
  if (moves.Exists(to)) {
    return moves.Remove(aside);
  }
  return moves.Move(aside, to, to);
}

}  // namespace kolvento
