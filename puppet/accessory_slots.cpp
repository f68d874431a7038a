// The puppet's accessory slots, numbered by its table entry: slot i is carried at the attach point
// named by the entry's i-th accessory index. Slots the table does not give stay empty.
#include <memory>
#include <utility>

#include "model/instance/model.h"
#include "puppet/accessory.h"
#include "puppet/table/table_entry.h"

namespace velkor::puppet {

void implement_t::set_accessory(std::uint32_t slot, const velkor::string_t& name) {
  if (name.empty() || entry == nullptr || !entry->accessories || slot >= entry->accessories->size()) {
    remove_accessory(slot);
    return;
  }
  const std::uint32_t point = (*entry->accessories)[slot];
  std::unique_ptr<locater_t> attach = point < entry->locaters.size() ? make_locater(entry->locaters[point]) : nullptr;
  if (!attach) {
    remove_accessory(slot);
    return;
  }
  if (!accessories) accessories = std::make_unique<accessory_list_t>();
  if (accessories->size() <= slot) accessories->resize(std::size_t{slot} + 1);
  (*accessories)[slot] = std::make_shared<accessory_t>(slot, name, std::move(attach));
}

void implement_t::remove_accessory(std::uint32_t slot) {
  if (accessories && slot < accessories->size()) (*accessories)[slot].reset();
}

void implement_t::collect_accessory_models(std::vector<std::shared_ptr<void>>& list) const {
  if (!accessories) return;
  for (const auto& accessory : *accessories) {
    if (!accessory || accessory->model == nullptr) continue;
    accessory->model->AddRef();
    list.push_back(std::shared_ptr<CModel>(accessory->model, [](CModel* model) { model->Release(); }));
  }
}

}  // namespace velkor::puppet
