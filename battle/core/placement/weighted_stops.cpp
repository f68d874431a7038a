// Stops a floor script scatters over the rooms: a share of the room cells, filled round-robin
// from the ids it weighs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/core/system.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {

void system_t::add_weighted_stops(double share, const std::map<std::int32_t, double>& weights) {
  if (!(share > 0.0)) return;
  struct run_t {
    const info::unitinf_t* record;
    double repeats;
  };
  std::vector<run_t> runs;
  for (const auto& [id, weight] : weights) {
    if (!(weight >= 1.0)) continue;
    if (const info::unitinf_t* record = info::find_unitinf(id)) runs.push_back({record, std::trunc(weight)});
  }
  if (runs.empty()) return;

  place_cells_t cells = collect_place_cells(1, false, false, true);
  const double count = std::trunc(static_cast<double>(cells.size()) * share / 100.0);
  const auto quota_at_start = static_cast<std::int64_t>(static_cast<double>(cells.size()) < count
                                                             ? static_cast<double>(cells.size())
                                                             : count);
  const std::int64_t tries = 2 * quota_at_start;
  // Only the first `tries` positions of the round are ever used: a run longer than that
  // changes no pick, so none is spelled out further.
  std::vector<const info::unitinf_t*> candidates;
  for (const run_t& run : runs)
    candidates.insert(candidates.end(), static_cast<std::size_t>(std::min(run.repeats, static_cast<double>(tries))),
                      run.record);
  if (candidates.empty()) return;

  std::int64_t quota = quota_at_start;
  for (std::int64_t k = 0; k < tries; ++k) {
    const info::unitinf_t& record = *candidates[static_cast<std::size_t>(k) % candidates.size()];
    grid_point_t point = kInvalidPoint;
    std::int32_t dir = 4;
    if (!choose_place(record, point, dir, cells, 0.0)) continue;
    if (!add_lower(record, point, 0, 0).object) continue;
    const stratum::grid_no used = to_grid_no(point);
    const auto found = std::find(cells.rbegin(), cells.rend(), used);
    if (found != cells.rend()) cells.erase(std::next(found).base());
    if (--quota <= 0 || cells.empty()) break;
  }
}

}  // namespace velkor::battle
