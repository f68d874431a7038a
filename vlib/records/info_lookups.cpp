/*
 * Gives callers plain functions over the header's lookup templates, one table each, plus a clamped
 * interpolation. The lookups rest on a binary search, so each table must be ascending by key.
 */
#include "vlib/records/info_lookups.h"

namespace velkor {

double lerp_clamped(double x, double x0, double x1, double y0, double y1) {
  // Equal x bounds would divide by zero; t = 1 selects y1 instead.
  const double t = x1 == x0 ? 1.0 : (x - x0) / (x1 - x0);
  double y = y1 == y0 ? y0 : y0 + (y1 - y0) * t;
  // The y bounds may fall, so they are ordered first: x = 15 over 0 to 10 with y from 100 to 50
  // gives 25, raised to 50.
  const double high = y0 < y1 ? y1 : y0;
  const double low = y0 < y1 ? y0 : y1;
  if (y > high) y = high;
  if (y < low) y = low;
  return y;
}

const imageinf_t* find_imageinf(int32_t key) { return find_by_key<imageinf_t>(key); }

}  // namespace velkor

namespace velkor::info {

const conditioninf_t* find_conditioninf(int32_t key) { return find_by_key<conditioninf_t>(key); }
const growinf_t* find_growinf(int32_t key) { return find_by_key<growinf_t>(key); }
const captureinf_t* find_captureinf(int32_t race) { return find_by_key<captureinf_t>(race); }
const unitinf_t* find_unitinf(int32_t key) { return find_by_key<unitinf_t>(key); }
const skillinf_t* find_skillinf(int32_t key) { return find_by_key<skillinf_t>(key); }
const masterinf_t* find_masterinf(int32_t key) { return find_by_key<masterinf_t>(key); }

const racenoinf_t* find_racenoinf(uint32_t kind, int32_t race) {
  // Race 2 with kind 5 gives the key 0x200000005.
  return find_by_key<racenoinf_t>(static_cast<uint64_t>(static_cast<uint32_t>(race)) << 32 | kind);
}

std::span<const skillinf_t> equal_range_skillinf(int32_t key) { return equal_range_by_key<skillinf_t>(key); }
std::span<const passiveinf_t> equal_range_passiveinf(int32_t owner_id) {
  return equal_range_by_key<passiveinf_t>(owner_id);
}

}  // namespace velkor::info
