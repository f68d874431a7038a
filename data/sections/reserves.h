#pragma once
// The reserves record (saved eagerly as the array "dung2"): effects the battle reserved for
// later turns, queues of ids, pairs and counters that must survive a save inside a dungeon.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "vlib/tree/packed_value.h"

namespace velkor {
class tree_writer_t;
}

namespace velkor::data {

using serial_map_t = std::map<int32_t, int32_t>;

template <int Variant>
class reserve_t;

// A reserved record; its kind (1 to 3) names its variant and is its key in the reserves.
template <>
class reserve_t<0> {
 public:
  virtual ~reserve_t() = default;
  // Follows the placing unit to its new serial when the map holds it.
  virtual void remap_ids(const serial_map_t& serials);
  // Unit, id, span and the variant's further values into the open array.
  virtual void write(tree_writer_t& writer) const;

  int32_t kind = 0;
  int32_t unit = 0;
  int32_t id = 0;
  int32_t span = 0;

 protected:
  reserve_t(int32_t variant, const packed_node_t*& cursor, const packed_node_t* end);
  reserve_t(int32_t variant, int32_t owner, int32_t reserve_id, int32_t counter)
      : kind(variant), unit(owner), id(reserve_id), span(counter) {}
};

template <>
class reserve_t<1> final : public reserve_t<0> {
 public:
  reserve_t(const packed_node_t*& cursor, const packed_node_t* end) : reserve_t<0>(1, cursor, end) {}
  reserve_t(int32_t owner, int32_t reserve_id, int32_t counter)
      : reserve_t<0>(1, owner, reserve_id, counter) {}
};

template <>
class reserve_t<2> final : public reserve_t<0> {
 public:
  reserve_t(const packed_node_t*& cursor, const packed_node_t* end);
  // `object_id` names the floor objects by their information id.
  reserve_t(int32_t owner, int32_t reserve_id, int32_t counter, int32_t object_id)
      : reserve_t<0>(2, owner, reserve_id, counter), value(object_id) {}
  void write(tree_writer_t& writer) const override;
  int32_t value = 0;
};

template <>
class reserve_t<3> final : public reserve_t<0> {
 public:
  reserve_t(const packed_node_t*& cursor, const packed_node_t* end);
  // The owner's cell when it left the floor.
  reserve_t(int32_t owner, int32_t reserve_id, int32_t counter, int32_t x, int32_t y)
      : reserve_t<0>(3, owner, reserve_id, counter), value(x), second_value(y) {}
  void write(tree_writer_t& writer) const override;
  int32_t value = -1;
  int32_t second_value = -1;
};

struct reserves_t {
  int32_t first_value = INT32_MAX;
  // The position memory: the remembered cell and direction with their set flag, the use
  // counters the companions compare with their stamps, and the cell and direction remembered
  // per unit information id.
  int32_t second_value = -1;
  int32_t third_value = -1;
  bool flag = false;
  int32_t fourth_value = 0;
  int32_t fifth_value = 0;
  std::map<int32_t, std::pair<int32_t, int32_t>> pair_map;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  std::deque<int32_t> id_queue;
  std::multimap<int32_t, std::unique_ptr<reserve_t<0>>> records;

  // Sets the flag and advances the first use counter.
  void remember_position(int32_t cell, int32_t direction);
  // Clears the flag, empties the map and advances both use counters.
  void clear_position_memory();

  // Fills a fresh record from the stored array; what it cannot use keeps the defaults.
  void decode(const packed_node_t& array);
  // The stored array as the next value of the parent.
  void write(tree_writer_t& parent) const;
};

// Created with the defaults on first request.
reserves_t& reserves();
std::unique_ptr<reserves_t> make_reserves();
void set_reserves(std::unique_ptr<reserves_t> record);

}  // namespace velkor::data
