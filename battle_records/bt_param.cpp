/*
 * Indexes the object members of a value tree by the number in their names and picks numbers or
 * weighted ids out of them. A lookup starts at find_bt_param, which builds the one shared table
 * when its slot is empty, and the entry it returns is then passed to the param functions. Entries
 * point into the table's own tree, so they live only as long as that table.
 */
#include "battle_records/bt_param.h"

#include "battle_records/decimal_names.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {
namespace {

std::unique_ptr<bt_param_t>& holder() {
  static std::unique_ptr<bt_param_t> table;
  return table;
}

const packed_node_t& empty_packed_node() {
  static const packed_node_t node{};
  return node;
}

bool is_number(const packed_node_t& node) {
  const int type = node.type();
  return type == packed_int || type == packed_uint || type == packed_real;
}

// 0 stands for no id, and a node without an unsigned form gives it as well.
std::uint32_t id_of(const packed_node_t& node) { return node.as_uint_or(0); }

// The element at index, or the first element after it that passes; past the end, the last
// element when it passes. Null when none does.
template <class Passes>
const packed_node_t* element_from(const packed_node_t::array_t& elements, std::size_t index, Passes passes) {
  if (elements.empty()) return nullptr;
  // The search does not wrap. With three elements, index 1 tries 1 and then 2, while index 7 tries
  // only the last one.
  if (index >= elements.size()) return passes(elements.back()) ? &elements.back() : nullptr;
  for (std::size_t at = index; at < elements.size(); ++at)
    if (passes(elements[at])) return &elements[at];
  return nullptr;
}

}  // namespace

bt_param_t::bt_param_t() {
  file_ = LoadDataFile({"btParam", false, false});
  index();
}

bt_param_t::bt_param_t(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
  // Read from the member, not the moved-from parameter, so the buffer under the tree lives as long
  // as the table.
  file_.root = ReadDataTree(bytes_.data(), bytes_.data() + bytes_.size(), {"btParam", false, false});
  index();
}

void bt_param_t::index() {
  const packed_node_t::object_t* members = file_.root.object();
  if (members == nullptr) return;
  for (const auto& [name, value] : *members) {
    if (!value.is_object()) continue;
    const std::int32_t id = decimal_int_name(name.view());
    // Names that give 0 are left out. When two names give the same id the first stays, since
    // emplace does not overwrite. The pointers lead into file_.root, which must not change after
    // this.
    if (id != 0) entries_.emplace(id, &value);
  }
}

const packed_node_t* bt_param_t::find(std::int32_t id) const {
  const auto found = entries_.find(id);
  return found != entries_.end() ? found->second : nullptr;
}

const packed_node_t& find_bt_param(std::int32_t id) {
  std::unique_ptr<bt_param_t>& table = holder();
  if (!table) table = std::make_unique<bt_param_t>();
  const packed_node_t* entry = table->find(id);
  return entry != nullptr ? *entry : empty_packed_node();
}

void reset_bt_param(std::unique_ptr<bt_param_t> replacement) { holder() = std::move(replacement); }

double param_number(const packed_node_t& entry, const char* name, double fallback) {
  const packed_node_t* member = entry.find(name);
  if (member == nullptr) return fallback;
  if (is_number(*member)) return member->double_value();
  if (const packed_node_t::array_t* elements = member->array())
    for (const packed_node_t& element : *elements)
      if (is_number(element)) return element.double_value();
  return fallback;
}

double param_number_at(const packed_node_t& entry, const char* name, const std::function<unsigned()>& index,
                       double fallback) {
  const packed_node_t* member = entry.find(name);
  if (member == nullptr) return fallback;
  if (is_number(*member)) return member->double_value();
  const packed_node_t::array_t* elements = member->array();
  if (elements == nullptr) return fallback;
  const packed_node_t* chosen = element_from(*elements, index(), is_number);
  return chosen != nullptr ? chosen->double_value() : fallback;
}

weighted_ids_t param_weighted_ids(const packed_node_t& entry, unsigned index, bool split) {
  weighted_ids_t list;
  const packed_node_t* deliverable = entry.find("deliverable");
  const packed_node_t::array_t* elements = deliverable != nullptr ? deliverable->array() : nullptr;
  if (elements == nullptr) return list;
  const packed_node_t* chosen =
      element_from(*elements, index, [](const packed_node_t& element) { return element.is_object(); });
  if (chosen == nullptr) return list;
  for (const auto& [name, value] : *chosen->object()) {
    // The member's name is the weight and its value the id or ids. The test below is written so
    // that a NaN weight is dropped too.
    double weight = decimal_real_name(name.view());
    if (!(weight > 0.0)) continue;
    const packed_node_t::array_t* ids = value.array();
    if (ids != nullptr && !ids->empty()) {
      // The full array length divides, zero ids included: 30 over the ids 5, 0 and 7 gives 10 each
      // to 5 and 7.
      if (split) weight /= static_cast<double>(ids->size());
      for (const packed_node_t& id : *ids)
        if (id_of(id) != 0) list.add(weight, static_cast<std::int32_t>(id_of(id)));
    } else if (id_of(value) != 0) {
      list.add(weight, static_cast<std::int32_t>(id_of(value)));
    }
  }
  return list;
}

weighted_units_t param_deliverable_units(const packed_node_t& entry, unsigned index) {
  weighted_units_t units;
  // The loop binds to a member of the returned temporary, which keeps the whole list alive until
  // the loop ends.
  for (const auto& [weight, id] : param_weighted_ids(entry, index, false).entries) {
    const info::unitinf_t* record = info::find_unitinf(id);
    if (record == nullptr) continue;
    units.entries.push_back({weight, record});
    // Only kept units count: weights 30 and 10 with the second id unknown give a total of 30.
    units.total += weight;
  }
  return units;
}

}  // namespace velkor::battle
