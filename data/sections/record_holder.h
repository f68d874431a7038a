#pragma once
// The owner of an optional game-data record (player status, dungeon state, reserves): empty
// until the record is first requested or loaded, emptied by the game-data reset.
#include <memory>
#include <utility>

namespace velkor::data {

template <class Record>
class record_holder_t {
 public:
  // The record, made with its defaults on first request.
  Record& get() {
    if (!record_) record_ = std::make_unique<Record>();
    return *record_;
  }
  Record* find() const { return record_.get(); }
  bool exists() const { return record_ != nullptr; }
  // Takes the new record (possibly none) and destroys the old one; handing in the record
  // already held changes nothing.
  void set(std::unique_ptr<Record> record) {
    if (record.get() == record_.get()) {
      (void)record.release();  // the holder already owns it
      return;
    }
    record_ = std::move(record);
  }
  void reset() { record_.reset(); }

 private:
  std::unique_ptr<Record> record_;
};

}  // namespace velkor::data
