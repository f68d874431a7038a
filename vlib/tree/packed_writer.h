#pragma once
// Writes the binary value tree of vlib/tree/packed_value.h. A caller opens a scoped container writer
// (array or object), writes values in order (objects: key string, then one value), opens nested
// writers on it and finally takes the bytes with finish(). Numbers and lengths take the smallest
// size code that holds them, and a pending close byte merges with the next header.
//
//   velkor::tree_object_writer_t root;
//   root.put_string("a");
//   { auto list = velkor::tree_array_writer_t::open_nested(root); list.write_int(1); }
//   std::vector<std::uint8_t> bytes = root.finish();   // 09 17 01 61 08 14 01 80 80
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "vlib/text/basic_string.h"

// Short strings shared through the stream's string table.
class packed_string_pool_t {
 public:
  // The entry index of text, adding it on first use; -1 for the empty string and for strings
  // longer than 255 bytes, which are written inline.
  int intern(const velkor::basic_string_t<char>& text);

  // Entries match byte for byte: the string's own equality compares as C text, which stops at a
  // zero byte or a lone trailing lead byte, and would merge distinct strings into one entry.
  struct same_bytes_t {
    bool operator()(const velkor::string_t& left, const velkor::string_t& right) const noexcept {
      return left.view() == right.view();
    }
  };
  std::unordered_map<velkor::string_t, int, std::hash<velkor::string_t>, same_bytes_t> index;
  // The table as it is written, without its final 0x00: the marker 0x00, then each entry's
  // length byte and bytes in index order.
  std::vector<std::uint8_t> table_bytes;
};

// The output buffer shared by a root writer and every writer nested in it.
class packed_writer_t {
 public:
  explicit packed_writer_t(bool with_pool = false);

  void put_header(int type, int size_code);
  // A null text is the empty string; length -1 means up to the terminating zero. shared, when
  // given, holds the same text and saves building a new string for the pool.
  void put_string(const char* text, std::ptrdiff_t length = -1,
                  const velkor::basic_string_t<char>* shared = nullptr);
  void put_binary(const void* first, const void* last);

  // Hand out the finished bytes (string table in front) and leave the buffer empty. The
  // container must be closed already; velkor::tree_writer_t::finish does that first.
  std::vector<std::uint8_t> finish();
  void finish_append(std::vector<std::uint8_t>& out);

  // Appends a close byte and marks it as mergeable with the next header.
  void put_close();
  void put_bytes(const void* data, std::size_t size);

  std::unique_ptr<packed_string_pool_t> pool;
  std::vector<std::uint8_t> bytes;
  bool close_pending = false;
};

namespace velkor {

// One open container. Root writers own their buffer; nested writers write into the parent's.
class tree_writer_t {
 public:
  tree_writer_t(const tree_writer_t&) = delete;
  tree_writer_t& operator=(const tree_writer_t&) = delete;

  void write_null();
  void write_bool(bool value);
  void write_int(std::int32_t value);
  void write_uint(std::uint32_t value);
  void write_int64(std::int64_t value);
  void write_uint64(std::uint64_t value);
  void write_int_at(const std::int32_t* value) { write_int(*value); }
  void write_uint_at(const std::uint32_t* value) { write_uint(*value); }
  void write_uint64_at(const std::uint64_t* value) { write_uint64(*value); }
  void write_float(float value);
  void write_double(double value);
  void write_float_at(const float* value) { write_float(*value); }
  void write_real_at(const double* value) { write_double(*value); }
  // Writes the member name, then the value as write_uint64.
  void write_member_uint64(const basic_string_t<char>& key, std::uint64_t value) {
    put_string(key);
    write_uint64(value);
  }
  // Writes the real of each entry in order, each as write_real_at.
  template <class Range, class Projection>
  void write_real_range(const Range& entries, Projection real_of) {
    for (const auto& entry : entries) write_double(static_cast<double>(real_of(entry)));
  }
  template <class Range>
  void write_real_range(const Range& entries) {
    for (const auto& entry : entries) write_double(static_cast<double>(entry));
  }
  void put_string(const char* text, std::ptrdiff_t length = -1,
                  const basic_string_t<char>* shared = nullptr) {
    current_->put_string(text, length, shared);
  }
  void put_string(const basic_string_t<char>& text) {
    current_->put_string(text.c_str(), text.length(), &text);
  }
  void put_binary(const void* first, const void* last) { current_->put_binary(first, last); }

  // Closes this container if it is still open, then hands out the finished bytes. After it the
  // writer is only destroyed, never written to again.
  std::vector<std::uint8_t> finish();
  void finish_append(std::vector<std::uint8_t>& out);

  packed_writer_t& buffer() { return *current_; }

 protected:
  tree_writer_t(int header_type, bool with_pool);           // root writer
  tree_writer_t(int header_type, tree_writer_t& parent);    // nested writer
  ~tree_writer_t();

  void close();

 private:
  std::unique_ptr<packed_writer_t> root_;
  packed_writer_t* current_;
  bool open_ = true;
};

class tree_array_writer_t : public tree_writer_t {
 public:
  // A root array writer; with_pool shares short strings through a string table.
  explicit tree_array_writer_t(bool with_pool = false);
  static tree_array_writer_t open_nested(tree_writer_t& parent) { return tree_array_writer_t(parent); }
  ~tree_array_writer_t() = default;

 private:
  explicit tree_array_writer_t(tree_writer_t& parent);
};

class tree_object_writer_t : public tree_writer_t {
 public:
  explicit tree_object_writer_t(bool with_pool = false);
  static tree_object_writer_t open_nested(tree_writer_t& parent) { return tree_object_writer_t(parent); }
  ~tree_object_writer_t() = default;

 private:
  explicit tree_object_writer_t(tree_writer_t& parent);
};

}  // namespace velkor
