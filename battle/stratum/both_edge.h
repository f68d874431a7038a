#pragma once
// The two ends of a move: a point and a facing each.
#include <cstdint>

namespace velkor::stratum {

// The invalid point and -1 when unset.
template <class Point>
struct both_edge_t {
  struct edge_t {
    Point point{static_cast<std::int32_t>(0x80000000u), static_cast<std::int32_t>(0x80000000u)};
    std::int32_t facing = -1;
  };
  edge_t from;
  edge_t to;
};

}  // namespace velkor::stratum
