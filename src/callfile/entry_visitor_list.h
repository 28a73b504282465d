#pragma once

#include <initializer_list>
#include <vector>

#include "callfile/call_file_walker.h"

namespace kolvento {

// Hands a walk to several visitors in turn, so that one pass over a file can
// summarise, export and extract at once. Stops at the first that fails.
class EntryVisitorList final : public EntryVisitor {
 public:
  void Add(EntryVisitor& visitor) { visitors_.push_back(&visitor); }

  Status OnRecord(const Entry& entry) override {
    for (EntryVisitor* v : visitors_) {
      if (Status s = v->OnRecord(entry); !s.ok()) return s;
    }
    return Status::Ok();
  }
  Status OnRecordingBytes(std::span<const std::uint8_t> bytes) override {
    for (EntryVisitor* v : visitors_) {
      if (Status s = v->OnRecordingBytes(bytes); !s.ok()) return s;
    }
    return Status::Ok();
  }
  Status OnEntry(const Entry& entry) override {
    for (EntryVisitor* v : visitors_) {
      if (Status s = v->OnEntry(entry); !s.ok()) return s;
    }
    return Status::Ok();
  }
  void OnEntryAbandoned() override {
    for (EntryVisitor* v : visitors_) v->OnEntryAbandoned();
  }

 private:
  std::vector<EntryVisitor*> visitors_;
};

}  // namespace kolvento
