/*
 * Looks up, changes and checks the bindings that tie keys and pad buttons to numbered commands.
 * The records lie in several small arrays, and the walks present these as numbered runs on which
 * the setters, the conflict search and the key names are built. Overlap entries hold copies of the
 * codes, and set_key and set_pad do not refresh them, so rebuild_overlaps has to follow those two
 * before a shared key is tested.
 */
#include "data/keys/key_config.h"

#include <algorithm>

#include "data/keys/bindable_keys.h"
#include "data/keys/input_names.h"

namespace velkor::data {

namespace {

constexpr unsigned kBackKey = 0x08;
constexpr unsigned kEscapeKey = 0x1B;
constexpr unsigned kSpaceKey = 0x20;

bool is_number_slot(int command) { return command >= 100 && command <= 109; }
bool is_direction(int command) { return command >= 50 && command <= 57; }

bool binding_has_code(const KEYCFG::overlapable_t& binding, int kind, int value) {
  const int code = binding.code(kind);
  return code >= 0 && code == value;
}

}  // namespace

std::uint8_t canonical_vk(unsigned key) {
  switch (key) {
    case 0x5C: return 0x5B;
    case 0xA1: return 0xA0;
    case 0xA3: return 0xA2;
    case 0xA5: return 0xA4;
    default: return static_cast<std::uint8_t>(key);
  }
}

KEYCFG& KEYCFG::instance() {
  // The first use may come from any thread; a function-local static is built exactly once.
  static KEYCFG config = [] {
    // Loading happens inside the initializer, so no caller can see a configuration that is not
    // loaded yet; load must not call instance() itself, as that would re-enter the initialization.
    KEYCFG loaded;
    loaded.load();
    return loaded;
  }();
  return config;
}

void KEYCFG::set_defaults() {
  primary_head_ = {make_binding(0xA2, 1), make_binding(0x0D, 0)};
  directions_ = {input_info::direction_keys_t{{0x25, 0x26, 0x27, 0x28}}, input_info::direction_keys_t{}};
  primary_tail_ = {make_binding(kSpaceKey, 2), make_binding(0, -1), make_binding(0xA0, 4),
                   make_binding(0x09, 3)};
  // Command 6 gets the same binding as in the group above. Space and its pad button serve both
  // command 3 and command 7, so the defaults already contain shared codes.
  secondary_head_ = {make_binding(0x09, 3), make_binding(kSpaceKey, 2)};
  // These numbers are stored pad bytes, where 0 is no button; make_binding takes -1 for that.
  secondary_pairs_ = {make_binding_pair({0x24, 0}, {0x23, 6}), make_binding_pair({0x21, 7}, {0x22, 0})};
  secondary_tail_ = {make_binding(0x2D, -1), make_binding(0x2E, -1), make_binding(0, -1)};
  for (unsigned slot = 0; slot < 9; ++slot) shortcuts_[slot] = make_binding('1' + slot, -1);
  shortcuts_[9] = make_binding('0', -1);
  rebuild_overlaps();
}

void KEYCFG::assign(KEYCFG&& other) {
  // The move carries the shared entry pointers along, so the links between records hold without a
  // rebuild.
  if (&other != this) *this = std::move(other);
}

KEYCFG::overlapable_t& KEYCFG::group_one_at(int index) {
  return index < 2 ? primary_head_[static_cast<std::size_t>(index)]
                   : primary_tail_[static_cast<std::size_t>(index - 2)];
}

const KEYCFG::overlapable_t& KEYCFG::group_one_at(int index) const {
  return const_cast<KEYCFG*>(this)->group_one_at(index);
}

KEYCFG::overlapable_t& KEYCFG::group_two_at(int index) {
  if (index < 2) return secondary_head_[static_cast<std::size_t>(index)];
  // Indexes 2 to 5 fall in pairs that start at even numbers: command 9 is index 3, the second
  // record of the first pair.
  if (index < 6)
    return secondary_pairs_[static_cast<std::size_t>((index - 2) / 2)][static_cast<std::size_t>(index % 2)];
  return secondary_tail_[static_cast<std::size_t>(index - 6)];
}

const KEYCFG::overlapable_t& KEYCFG::group_two_at(int index) const {
  return const_cast<KEYCFG*>(this)->group_two_at(index);
}

KEYCFG::overlapable_t* KEYCFG::primary(int command) {
  return command >= 1 && command <= 6 ? &group_one_at(command - 1) : nullptr;
}

const KEYCFG::overlapable_t* KEYCFG::primary(int command) const {
  return const_cast<KEYCFG*>(this)->primary(command);
}

KEYCFG::overlapable_t* KEYCFG::secondary(int command) {
  if (command >= 6 && command <= 14) return &group_two_at(command - 6);
  if (is_number_slot(command)) return &shortcuts_[static_cast<std::size_t>(command - 100)];
  return nullptr;
}

const KEYCFG::overlapable_t* KEYCFG::secondary(int command) const {
  return const_cast<KEYCFG*>(this)->secondary(command);
}

std::uint8_t KEYCFG::direction_key(int command) const {
  if (!is_direction(command)) return 0;
  const int index = command - 50;
  return directions_[static_cast<std::size_t>(index / 4)].keys[static_cast<std::size_t>(index % 4)];
}

void KEYCFG::rebuild_overlaps() {
  // Old entries must go from both sides first, or records would stay linked by codes they no
  // longer have.
  walk_group_one([](int, overlapable_t& binding) {
    binding.keyboard_overlaps.clear();
    binding.pad_overlaps.clear();
    return false;
  });
  clear_overlaps();
  walk_group_one([this](int number, overlapable_t& primary_binding) {
    for (int kind : {kBindingKeyboard, kBindingPad}) {
      const int value = primary_binding.code(kind);
      // 0 is unbound; linking it would tie unbound records together.
      if (value == 0) continue;
      overlap_list_t& list = *primary_binding.overlaps(kind);
      walk_group_two([&](int other, overlapable_t& secondary_binding) {
        // The number test keeps the two records of command 6 from being linked to each other.
        if (other != number && binding_has_code(secondary_binding, kind, value)) {
          // One entry goes into both lists, so a state set through either record is seen by the
          // other.
          auto overlap = std::make_shared<overlap_t>(overlap_t{static_cast<std::int16_t>(value), kIdle});
          list.push_back(overlap);
          secondary_binding.overlaps(kind)->push_back(std::move(overlap));
        }
        return false;
      });
      // The walk above ends at command 14, so the number slots are linked separately.
      link_shortcut_overlaps(number, kind, value, list);
    }
    return false;
  });
}

// What `out` already holds stays in and counts towards the answer: check_key passes the direction
// commands it found, and the result is then false if one other than `command` remains.
bool KEYCFG::find_conflicts(std::vector<int>& out, int kind, int command, int value) const {
  auto append_matches = [&](int number, const overlapable_t& binding) {
    if (binding_has_code(binding, kind, value)) out.push_back(number);
    return false;
  };
  if (command == 6) {
    // The two records of 6 may each share with the other group.
  } else if ((command >= 7 && command <= 14) || is_number_slot(command)) {
    collect_shortcuts_using(kind, value, out);
  } else if (command >= 1 && command <= 5) {
    walk_group_one(append_matches);
  } else {
    walk_group_one(append_matches);
    collect_shortcuts_using(kind, value, out);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  const auto self = std::lower_bound(out.begin(), out.end(), command);
  if (self != out.end() && *self == command) out.erase(self);
  return out.empty();
}

KEYCFG::key_check_t KEYCFG::check_key(int command, unsigned key) const {
  const int verdict = classify_bindable_key(key);
  if (verdict <= 0) return {verdict, {}};
  key_check_t check;
  for (int direction = 50; direction <= 57; ++direction) {
    if (direction_key(direction) == key) check.ids.push_back(direction);
  }
  if (is_number_slot(command) && (key == kBackKey || key == kEscapeKey || key == kSpaceKey)) return {0, {}};
  // Users of the key are reported in ids and do not lower the verdict.
  find_conflicts(check.ids, kBindingKeyboard, command, static_cast<int>(key));
  check.verdict = 1;
  return check;
}

bool KEYCFG::text_request_t::offer(int number, const overlapable_t& binding) {
  if (number != command || !(*predicate)(0)) return false;
  std::string name;
  if (kind == kBindingKeyboard) name = get_key_display_name(binding.key);
  // An unbound pad byte 0 becomes -1, whose name is empty and is refused below.
  if (kind == kBindingPad) name = get_input_name(binding.code(kBindingPad) - 1, kInputNameAutomatic);
  if (name.empty() || !taken.insert(name).second) return false;
  if (text.empty()) {
    text = basic_string_t<char>(name);
  } else {
    basic_string_t<char> joined;
    joined.format("%s / %s", text.c_str(), name.c_str());
    text = joined;
  }
  return true;
}

basic_string_t<char> KEYCFG::key_text(int kind, int command,
                                      const std::function<bool(int)>& predicate) const {
  if (command == 0) return {};
  if (kind == kBindingKeyboard && is_direction(command)) {
    return basic_string_t<char>(get_key_display_name(direction_key(command)));
  }
  text_request_t request;
  request.kind = kind;
  request.command = command;
  request.predicate = &predicate;
  auto offer = [&request](int number, const overlapable_t& binding) {
    return request.offer(number, binding);
  };
  // An offer that answers true stops its walk, so each of these two groups adds at most one name;
  // command 6, when bound alike in both, yields its name once.
  walk_group_one(offer);
  walk_group_two(offer);
  walk_shortcut_texts(request);
  return request.text;
}

bool KEYCFG::set_key(int command, unsigned key) {
  bool found = false;
  for_each_record([&](int number, overlapable_t& binding) {
    binding.key = canonical_vk(binding.key);
    if (number != command) return;
    binding.key = canonical_vk(key);
    found = true;
  });
  if (is_direction(command)) {
    const int index = command - 50;
    directions_[static_cast<std::size_t>(index / 4)].keys[static_cast<std::size_t>(index % 4)] =
        static_cast<std::uint8_t>(key);
    found = true;
  }
  return found;
}

bool KEYCFG::set_pad(int command, int button) {
  bool found = false;
  for_each_record([&](int number, overlapable_t& binding) {
    if (number != command) return;
    // -1 becomes 0, no button; 127 becomes 128, kept as -128 and read back unsigned by code().
    binding.pad_button = static_cast<std::int8_t>(button + 1);
    found = true;
  });
  return found;
}

void KEYCFG::rearm(device_mask_t mask) {
  // A shared entry is visited from both of its records with the same outcome, since rearm_binding
  // does not look at the old state.
  for_each_record([mask](int, overlapable_t& binding) { rearm_binding(binding, mask); });
}

}  // namespace velkor::data
