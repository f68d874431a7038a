/*
 * Edits the bindings held in a KEYCFG and leaves saving to the caller. Binding looks up the
 * conflicts first, tries the command, takes the input away from the others and then sets it again.
 * Every path that goes through with an edit ends in rebuild_overlaps, so the overlap data matches
 * the new bindings. for_each_record gives has_binding and restore_device_defaults one fixed order
 * over the records.
 */
#include "camp/options/key_binding_edits.h"

#include <cstdint>
#include <vector>

#include "data/keys/key_config.h"

namespace velkor::camp {
namespace {

constexpr int kPartnerA = 3;
constexpr int kPartnerB = 4;

// Commands 3 and 4 never keep a key or button together.
int partner_of(int command) {
  if (command == kPartnerA) return kPartnerB;
  if (command == kPartnerB) return kPartnerA;
  // 0 is no command number, so callers can use the result directly as a condition.
  return 0;
}

bool is_direction_command(int command) { return command >= 50 && command <= 57; }

// Every record in record order: group one, group two, the number slots.
template <class Config, class Visit>
void for_each_record(Config& config, Visit visit) {
  // Command 6 has a record in both groups and is visited twice, which makes 25 visits in all.
  for (int command = 1; command <= 6; ++command) visit(command, *config.primary(command));
  for (int command = 6; command <= 14; ++command) visit(command, *config.secondary(command));
  for (int command = 100; command <= 109; ++command) visit(command, *config.secondary(command));
}

}  // namespace

capture_outcome_t bind_captured_key(data::KEYCFG& config, int command, unsigned key) {
  const data::KEYCFG::key_check_t check = config.check_key(command, key);
  if (check.verdict < 0) return capture_outcome_t::forbidden;
  if (check.verdict == 0) return capture_outcome_t::refused;
  // Tried before anything is cleared, so a command that carries no binding costs the other
  // commands nothing.
  if (!config.set_key(command, key)) return capture_outcome_t::forbidden;
  for (int other : check.ids) config.set_key(other, 0);
  if (const int partner = partner_of(command)) config.set_key(partner, 0);
  // Set again after the clearing, so the command holds the key even if one of those steps touched
  // it.
  const bool set = config.set_key(command, key);
  config.rebuild_overlaps();
  return set ? capture_outcome_t::bound : capture_outcome_t::forbidden;
}

capture_outcome_t bind_captured_button(data::KEYCFG& config, int command, int button) {
  std::vector<int> conflicts;
  // The records count buttons from 1 and keep 0 for none, while set_pad counts from 0 and takes -1
  // for none. Button 0 is therefore searched for as 1.
  config.find_conflicts(conflicts, kPadDevice, command, button + 1);
  if (!config.set_pad(command, button)) return capture_outcome_t::forbidden;
  for (int other : conflicts) config.set_pad(other, -1);
  if (const int partner = partner_of(command)) config.set_pad(partner, -1);
  const bool set = config.set_pad(command, button);
  config.rebuild_overlaps();
  return set ? capture_outcome_t::bound : capture_outcome_t::forbidden;
}

bool has_binding(const data::KEYCFG& config, int device, int command) {
  // Direction commands 50 to 57 lie outside the records visited below, so their key is asked for
  // separately.
  if (device == kKeyboardDevice && is_direction_command(command)) return config.direction_key(command) != 0;
  bool bound = false;
  for_each_record(config, [&](int number, const data::KEYCFG::overlapable_t& binding) {
    if (number != command) return;
    if (device == kKeyboardDevice && binding.key != 0) bound = true;
    if (device == kPadDevice && binding.pad_button != 0) bound = true;
  });
  return bound;
}

bool unbind(data::KEYCFG& config, int device, int command) {
  const bool found = device == kKeyboardDevice ? config.set_key(command, 0) : config.set_pad(command, -1);
  config.rebuild_overlaps();
  return found;
}

bool restore_device_defaults(data::KEYCFG& config, int device) {
  if (device != kKeyboardDevice && device != kPadDevice) return false;
  data::KEYCFG defaults;
  defaults.set_defaults();
  std::vector<data::KEYCFG::overlapable_t*> live;
  // Both walks use the same order, so the nth default record belongs to the nth pointer gathered
  // here.
  for_each_record(config, [&live](int, data::KEYCFG::overlapable_t& binding) { live.push_back(&binding); });
  size_t index = 0;
  for_each_record(defaults, [&](int, const data::KEYCFG::overlapable_t& binding) {
    data::KEYCFG::overlapable_t& target = *live[index++];
    if (device == kKeyboardDevice) {
      target.key = binding.key;
    } else {
      target.pad_button = binding.pad_button;
    }
  });
  // The walk does not reach the direction keys, so they are copied as a whole, and only for the
  // keyboard.
  if (device == kKeyboardDevice) config.direction_sets() = defaults.direction_sets();
  config.rebuild_overlaps();
  return true;
}

}  // namespace velkor::camp
