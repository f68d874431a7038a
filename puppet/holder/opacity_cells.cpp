/*
 * Maps an object's address to a weak reference, so the holders alone keep a cell alive.
 */
#include "puppet/holder/opacity_cells.h"

#include <unordered_map>

namespace velkor::puppet {

namespace {

std::unordered_map<const D3DObject*, std::weak_ptr<std::int32_t>>& cell_map() {
  static std::unordered_map<const D3DObject*, std::weak_ptr<std::int32_t>> cells;
  return cells;
}

}  // namespace

std::shared_ptr<std::int32_t> opacity_cell(const D3DObject* object) {
  // A missing entry is created empty here; like an expired one it fails to lock and gets a new
  // cell.
  std::weak_ptr<std::int32_t>& entry = cell_map()[object];
  if (auto cell = entry.lock()) return cell;
  auto cell = std::make_shared<std::int32_t>(-1);
  entry = cell;
  return cell;
}

void forget_expired_opacity_cell(const D3DObject* object) {
  auto& cells = cell_map();
  const auto found = cells.find(object);
  // A cell that another holder still uses keeps its entry.
  if (found != cells.end() && found->second.expired()) cells.erase(found);
}

}  // namespace velkor::puppet
