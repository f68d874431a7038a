#pragma once
// A list that can be organized: the item-list menu looks for it on its plugin.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/items/item_record.h"

namespace velkor::camp {

class itemlike_data_t;

class organizable_t {
 public:
  virtual ~organizable_t() = default;
  virtual bool organize_disabled() { return false; }
  // The records, marked as changed so that the list is saved from them.
  virtual std::vector<data::item_t>* items() = 0;
  virtual void organize(int32_t value) = 0;
  virtual std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) = 0;
};

}  // namespace velkor::camp
