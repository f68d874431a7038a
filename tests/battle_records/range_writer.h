/*
 * Collects range entries and aliases through chained calls and turns them into packed tree bytes,
 * which a test can load itself or install as the global table. Nothing is written while the calls
 * are made: each one stores a function that bytes() runs later. That delay lets volumes of one id
 * be added at different times and still end up in one object.
 */
#pragma once
// "btRange" trees written by a test: entries and aliases by range id and volume.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle_records/range_table.h"
#include "vlib/tree/packed_writer.h"

namespace battle_test {

using Lists = std::vector<std::vector<std::int32_t>>;

// One range id's volumes, written into the root.
class RangeWriter {
 public:
  // Writes the volume as a key and an array as its value, with the flags first and then one nested
  // array for each list. A single list serves all directions; two serve the even and the odd ones.
  RangeWriter& entry(std::int32_t id, std::int32_t volume, std::uint32_t flags, const Lists& lists) {
    // Captures by value because the function runs after the caller's arguments, lists included,
    // are gone.
    members_.push_back({id, [=](velkor::tree_object_writer_t& volumes) {
                          volumes.put_string(std::to_string(volume).c_str());
                          auto array = velkor::tree_array_writer_t::open_nested(volumes);
                          array.write_uint(flags);
                          for (const std::vector<std::int32_t>& list : lists) {
                            auto numbers = velkor::tree_array_writer_t::open_nested(array);
                            for (std::int32_t number : list) numbers.write_int(number);
                          }
                        }});
    return *this;
  }
  RangeWriter& empty_entry(std::int32_t id, std::int32_t volume) {
    members_.push_back({id, [=](velkor::tree_object_writer_t& volumes) {
                          volumes.put_string(std::to_string(volume).c_str());
                          // Opening the array and writing nothing leaves it without even the
                          // flags, unlike an entry with no lists.
                          auto array = velkor::tree_array_writer_t::open_nested(volumes);
                        }});
    return *this;
  }
  // An alias is an object where an entry is an array, which is how the two differ in the tree.
  RangeWriter& alias(std::int32_t id, std::int32_t volume, std::int32_t target, std::int32_t target_volume,
                     std::uint32_t option) {
    members_.push_back({id, [=](velkor::tree_object_writer_t& volumes) {
                          volumes.put_string(std::to_string(volume).c_str());
                          auto object = velkor::tree_object_writer_t::open_nested(volumes);
                          object.put_string("id");
                          object.write_int(target);
                          object.put_string("volume");
                          object.write_int(target_volume);
                          object.put_string("option");
                          object.write_uint(option);
                        }});
    return *this;
  }
  // Each id's volumes in one object, ids in the order first written.
  std::vector<std::uint8_t> bytes() const {
    velkor::tree_object_writer_t root;
    std::vector<std::int32_t> ids;
    // Looks for the id before adding it, so two volumes of one id, such as 50 in the alias test,
    // do not give the root the same key twice.
    for (const auto& member : members_)
      if (std::find(ids.begin(), ids.end(), member.id) == ids.end()) ids.push_back(member.id);
    for (std::int32_t id : ids) {
      root.put_string(std::to_string(id).c_str());
      auto volumes = velkor::tree_object_writer_t::open_nested(root);
      for (const auto& member : members_)
        if (member.id == id) member.write(volumes);
    }
    return root.finish();
  }
  // Loads the table from its own bytes and replaces the global one, so entries installed earlier
  // are gone and the test has to drop the table when it ends.
  void install() const {
    const std::vector<std::uint8_t> data = bytes();
    velkor::battle::logic::replace_range_table(
        velkor::battle::logic::load_range_table(data.data(), data.data() + data.size()));
  }

 private:
  // The id is kept beside the function so that bytes() can group members by id before running
  // them.
  struct member_t {
    std::int32_t id;
    std::function<void(velkor::tree_object_writer_t&)> write;
  };
  std::vector<member_t> members_;
};

}  // namespace battle_test
