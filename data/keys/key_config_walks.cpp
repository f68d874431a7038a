// The walks over group two and the number slots, and the binding constructors.
#include <memory>

#include "data/keys/key_config.h"

namespace velkor::data {

// Offers the ten slots under the numbers 100 to 109 and stops at the first offer that returns
// true, passing that true on.
bool KEYCFG::walk_shortcut_texts(text_request_t& request) const {
  for (int index = 0; index < 10; ++index) {
    if (request.offer(100 + index, shortcuts_[static_cast<std::size_t>(index)])) return true;
  }
  return false;
}

// Appends to out without clearing it: matches from group two come first, then the slots as 100
// plus their index.
void KEYCFG::collect_shortcuts_using(int kind, int code, std::vector<int>& out) const {
  walk_group_two([&](int number, const overlapable_t& binding) {
    if (binding.code(kind) == code) out.push_back(number);
    return false;
  });
  for (int index = 0; index < 10; ++index) {
    if (shortcuts_[static_cast<std::size_t>(index)].code(kind) == code) out.push_back(100 + index);
  }
}

void KEYCFG::link_shortcut_overlaps(int source, int kind, int code, overlap_list_t& source_list) {
  for (int index = 0; index < 10; ++index) {
    overlapable_t& slot = shortcuts_[static_cast<std::size_t>(index)];
    // A slot that is itself the source is skipped, otherwise a binding would be listed as
    // overlapping itself.
    if (100 + index == source || slot.code(kind) != code) continue;
    auto overlap = std::make_shared<overlap_t>(overlap_t{static_cast<std::int16_t>(code), kIdle});
    source_list.push_back(overlap);
    // Both lists hold the same object, so a state set through one binding is seen through the
    // other. The move must come after the copy above, or the source's list would get an empty
    // pointer.
    slot.overlaps(kind)->push_back(std::move(overlap));
  }
}

// Clears both sides of the links among group two and the slots. Group one is not walked here.
void KEYCFG::clear_overlaps() {
  walk_group_two([](int, overlapable_t& binding) {
    binding.keyboard_overlaps.clear();
    binding.pad_overlaps.clear();
    return false;
  });
  for (overlapable_t& slot : shortcuts_) {
    slot.keyboard_overlaps.clear();
    slot.pad_overlaps.clear();
  }
}

void KEYCFG::apply_stored_codes(const stored_codes_t& codes) {
  auto apply = [&codes](int number, overlapable_t& binding) {
    const auto found = codes.find({number, 0});
    // A binding without an entry keeps the value it had, so the caller has to start from an empty
    // configuration. The cast reverses the one in save().
    if (found != codes.end()) binding.set_value(static_cast<std::uint32_t>(found->second));
    return false;
  };
  walk_group_two(apply);
  for (int index = 0; index < 10; ++index) apply(100 + index, shortcuts_[static_cast<std::size_t>(index)]);
}

KEYCFG::overlapable_t KEYCFG::make_binding(unsigned key, int pad_button) {
  overlapable_t binding;
  binding.key = canonical_vk(key);
  // The button is stored one higher: -1 becomes 0, and button 0 becomes 1.
  binding.pad_button = static_cast<std::int8_t>(pad_button + 1);
  return binding;
}

std::array<KEYCFG::overlapable_t, 2> KEYCFG::make_binding_pair(KeyPadBinding first, KeyPadBinding second) {
  std::array<overlapable_t, 2> pair;
  // Assigning through the base type replaces the key and button only; the overlap lists stay
  // empty.
  static_cast<KeyPadBinding&>(pair[0]) = first;
  static_cast<KeyPadBinding&>(pair[1]) = second;
  return pair;
}

}  // namespace velkor::data
