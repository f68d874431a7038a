/*
 * Turns one unit's fate in an action into a log line and, for one special kind, a sound with an
 * effect. write_fate_line is the entry: it decides whether anything is shown, other_line picks the
 * template and colour, and write logs the text under the action's key. Everything hangs behind the
 * node passed in, so the caller chooses the moment.
 */
#include <cstdint>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/sequence/action_handovers.h"
#include "battle/act/sequence/action_sequence_steps.h"
#include "battle/core/event_serial.h"
#include "battle/core/view.h"
#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

namespace {

constexpr const wchar_t* kPartyColour = L"[80ffff]";
constexpr const wchar_t* kOtherColour = L"[ff8000]";
constexpr std::int32_t kUnloggedRemoval = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kFellTemplate = 105;
constexpr std::int32_t kDefeatedTemplate = 106;
constexpr std::int32_t kBeatenTemplate = 107;
constexpr std::int32_t kDestroyedTemplate = 141;
constexpr std::int32_t kCreditedTemplate = 244;
constexpr std::int32_t kSpecialKind = 0x3F3;
constexpr std::int32_t kSpecialSoundText = 306;
constexpr std::int32_t kSpecialVolumeConfig = 160;
constexpr std::int32_t kSpecialEffect = 45;

bt_message_t named_line(std::int32_t template_id, std::int32_t kind, const wchar_t* colour) {
  bt_message_t message = get_bt_message(template_id, 0);
  fill_unit_text(message, kind, colour);
  return message;
}

// The unit that took the other one down: the user, whose own record is the one with an owner.
bt_message_t credited_line(const action_t& action, std::int32_t kind) {
  // The `kind` passed in is the unit that went down. Its text goes in first through named_line,
  // then the user's colour and kind text are filled into the same message.
  const subject_t& credited = action.user;
  bt_message_t message = named_line(kCreditedTemplate, kind, kOtherColour);
  fill_col_text(message, (credited.side_word & 0xFF) != 0 ? kPartyColour : kOtherColour);
  fill_tag_narrow(message, tag_str, get_bt_text(1, credited.kind), nullptr);
  return message;
}

// The tests run from most to least specific and the first match wins. write_fate_line has already
// dealt with trait bit 0, so the first test catches the other low-byte bits, such as traits 2.
// After that a gone_kind of 2 credits the user, 3 and up take template 106, and 1 or less takes
// 107.
bt_message_t other_line(const action_t& action, const fate_t& fate) {
  if ((fate.traits & 0xFF) != 0) return named_line(kFellTemplate, fate.kind, kPartyColour);
  if (unit_bit(fate.info, 0x46, 1)) return named_line(kDestroyedTemplate, fate.kind, kOtherColour);
  if (fate.gone_kind == 2) return credited_line(action, fate.kind);
  if (fate.gone_kind > 2) return named_line(kDefeatedTemplate, fate.kind, kOtherColour);
  return named_line(kBeatenTemplate, fate.kind, kOtherColour);
}

void write(Interface::interface_t& iface, driver::node_t& at, const action_t& action, const bt_message_t& message) {
  const log_key_halves_t key = split_log_key(action.sequence);
  iface.log(at, key.low, key.high, to_narrow_text(message));
}

void play_special_sound(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& at,
                        const fate_t& fate) {
  const string_t name = get_bt_text(0, kSpecialSoundText);
  iface.play_sound(*at, name.c_str(), get_config_float(kSpecialVolumeConfig, 1.0f));
  // The sound needs no snapshot, but the effect takes its area and serial from one, so without it
  // only the sound plays.
  if (fate.snapshot == nullptr) return;
  const auto wait = iface.wait_time(*at, 0.1);
  iface.play_effect(*wait, kSpecialEffect, fate.snapshot->area, fate.snapshot->serial, fate.snapshot->area);
}

}  // namespace

void write_fate_line(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& at, const action_t& action,
                     const fate_t& fate) {
  // Trait bit 0 is tested before the fate, so such a unit gets its line whatever `fate` and `gone`
  // hold, and gets no special sound.
  if ((fate.traits & 1) != 0) {
    write(iface, *at, action, named_line(kFellTemplate, fate.kind, kPartyColour));
    return;
  }
  if (fate.fate != 0 || fate.gone == kUnloggedRemoval) return;
  if (!unit_bit(fate.info, 0x45, 6)) write(iface, *at, action, other_line(action, fate));
  // This stands outside the unit bit test: a special unit whose line is suppressed is still heard.
  if (fate.kind == kSpecialKind) play_special_sound(iface, at, fate);
}

}  // namespace velkor::battle::act
