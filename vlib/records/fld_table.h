#pragma once
// velkor::fld_t: one process-wide table of fixed-size records, read from an FLD file on first
// use, post-processed and stably sorted in place, then read without locking.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <span>
#include <type_traits>

#include "vlib/files/data_file_fld.h"

namespace velkor {

namespace fld_detail {
// As the order: keep the file order. As the post-load step: none.
struct no_operate {};
}  // namespace fld_detail

template <class Record, class Less = fld_detail::no_operate,
          class Operate = fld_detail::no_operate>
class fld_t;

// The base of every table: the name, the lock, the flags and the loaded image.
template <>
class fld_t<void, fld_detail::no_operate, fld_detail::no_operate> {
 public:
  explicit fld_t(const char* name) : name_(name) {}
  virtual ~fld_t() = default;
  fld_t(const fld_t&) = delete;
  fld_t& operator=(const fld_t&) = delete;

  // Loads the table unless it is loaded. The loaded flag is published only after the records
  // are in place, so a thread that sees it set never reads a table still being loaded.
  void ensure_loaded() {
    if (!not_loaded_.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> guard(lock_);
    if (!not_loaded_.load(std::memory_order_relaxed)) return;
    load();
    not_loaded_.store(false, std::memory_order_release);
  }

  // Drops the records; the next use loads the file again. Must not run while another thread
  // reads the table.
  void unload() {
    std::lock_guard<std::mutex> guard(lock_);
    if (not_loaded_.load(std::memory_order_relaxed)) return;
    not_loaded_.store(true, std::memory_order_relaxed);
    release();
  }

  const char* name() const { return name_; }
  bool is_loaded() const { return !not_loaded_.load(std::memory_order_acquire); }

 protected:
  // Loads, post-processes and sorts; runs under the lock.
  virtual void load() = 0;
  // Frees the block and empties the record range.
  virtual void release() { image_ = fld_detail::table_image_t(); }

  void install(fld_detail::table_image_t image) { image_ = std::move(image); }

  const char* name_;
  std::mutex lock_;
  bool has_header_ = true;
  std::atomic<bool> not_loaded_{true};
  fld_detail::table_image_t image_;
};

template <class Record, class Less, class Operate>
class fld_t : public fld_t<void, fld_detail::no_operate, fld_detail::no_operate> {
  static_assert(std::is_trivially_copyable_v<Record> && alignof(Record) == 1,
                "records are used in place at any byte offset of the file block");

 public:
  using record_type = Record;
  using base_type = fld_t<void, fld_detail::no_operate, fld_detail::no_operate>;

  explicit fld_t(const char* name) : base_type(name) {}

  Record* begin() {
    ensure_loaded();
    return reinterpret_cast<Record*>(image_.first);
  }
  Record* end() {
    ensure_loaded();
    return reinterpret_cast<Record*>(image_.end);
  }
  std::span<Record> records() {
    ensure_loaded();
    return {reinterpret_cast<Record*>(image_.first), reinterpret_cast<Record*>(image_.end)};
  }

 protected:
  void load() override {
    fld_detail::table_image_t image = fld_detail::load_table(name_, has_header_, sizeof(Record));
    if (!image.first) {
      release();
      return;  // the new block, if any, is freed with `image`
    }
    Record* first = reinterpret_cast<Record*>(image.first);
    Record* last = reinterpret_cast<Record*>(image.end);
    if constexpr (!std::is_same_v<Operate, fld_detail::no_operate>) Operate()(first, last);
    if constexpr (!std::is_same_v<Less, fld_detail::no_operate>)
      std::stable_sort(first, last, Less());
    install(std::move(image));
  }
};

}  // namespace velkor
