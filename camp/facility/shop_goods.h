#pragma once
// The goods a shop sells, read from the scenario's list of numbers: group numbers of the shop
// (mode 0) or exchange (modes 1, 2) tables, single unit ids, and in mode 0 "-n", a custom item
// of which up to n pieces are offered.
#include <cstdint>
#include <memory>
#include <vector>

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::camp {

struct goods_t {
  std::vector<const info::unitinf_t*> records;  // each once, by the sort value at byte 64
  uint32_t custom_count = 0;
  std::shared_ptr<info::unitinf_t> custom_record;  // a private copy of the record of 0x080200ff
};

inline constexpr int32_t kCustomGoodsId = 0x080200ff;
// A custom count above the record's stack limit (99 without one) is cut to it.
inline constexpr uint32_t kDefaultCustomLimit = 99;

goods_t read_goods(int32_t mode, const std::vector<int32_t>& entries);

}  // namespace velkor::camp
