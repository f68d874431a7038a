/*
 * Chooses and writes the battle-log lines around a use. `choose_into` holds the announcement rules
 * for both `choose_announcement`, which returns the text, and `announce_use`, which appends it to
 * the action. A choice that has to wait for targets comes back as deferred, and
 * `announce_deferred` must then be called once they are known. The remaining functions add the
 * pending piece and the target, miss and throw lines, or return the vanishing line as text.
 */
#include "battle/logic/execution/use_announcement.h"

#include "battle/act/action.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/context/target_entry.h"
#include "battle/unit/properties.h"
#include "data/items/item_text.h"

namespace velkor::battle::logic {
namespace {

constexpr const wchar_t* kSkillColour = L"[ff80ff]";

log_text_t share_text(const bt_message_t& message) { return pooled_log_text(to_narrow_view(message)); }

void fill_user(bt_message_t& message, const unit::unit_t& user, std::int32_t name_race) {
  // A non-zero `name_race` hides the unit's own name behind the race name.
  if (name_race != 0) {
    fill_race_name(message, name_race);
  } else {
    unit::fill_unit_name(message, user);
  }
}

void fill_skill(bt_message_t& message, std::int32_t id) {
  fill_tag_narrow(message, tag_skill, get_bt_text(1, id), kSkillColour);
}

// The announcement's message, kept for the next: every use writes one.
bt_message_t& announcement_message() {
  // Each choice on the same thread overwrites this message, so its text must be taken out before
  // the next choice.
  thread_local bt_message_t message;
  return message;
}

// The rules' choice of message; `composed` holds it when one is chosen and not deferred.
struct choice_t {
  std::int32_t message = 0;
  // When true, the message was not composed and may still hold the previous announcement, so
  // callers test this before reading it.
  bool deferred = false;
};

// The first matching rule wins. A requested message of -1 silences the use, another non-zero id
// overrides the rules, and 0 lets them decide. Message 0 in the result means no line.
choice_t choose_into(bt_message_t& composed, const unit::unit_t& user, const info::skillinf_t& base,
                     const info::skillinf_t& effective, const announcement_request_t& request) {
  const std::int32_t id = effective.id;
  const auto chosen = [&composed](std::int32_t message_id, const auto& fill) {
    get_bt_message_into(composed, message_id, 0);
    fill(composed);
    return choice_t{message_id, false};
  };
  if (request.message == -1) return {};
  if (request.message != 0) {
    // The same precedence as in the rules below: bit 0x01 of `flags_84` beats bit 0x04 of
    // `flags_85`, so a record with both is named as a skill.
    const bool id_name = (effective.flags_84 & 0x01) == 0 && (effective.flags_85 & 0x04) != 0;
    return chosen(request.message, [&](bt_message_t& message) {
      fill_user(message, user, request.name_race);
      if (id_name) {
        fill_id_name(message, id);
      } else {
        fill_skill(message, id);
      }
    });
  }
  // Throws get no line from the rules, though a requested message above still applies to them.
  if (base.effect_kind == 1) return {};
  const auto user_only = [&](std::int32_t message_id, std::int32_t race) {
    return chosen(message_id, [&](bt_message_t& message) { fill_user(message, user, race); });
  };
  if (request.name_byte == 1) return user_only(116, request.name_race);
  if ((effective.flags_84 & 0x80) != 0) return user_only(117, request.name_race);
  // Messages 116 and 117 name only the user and are decided before this test; the ones after it
  // need the skill's text, so a nameless skill stays silent.
  if (get_bt_text(1, id).empty()) return {};
  if ((effective.flags_87 & 0x80) != 0) return {156, true};
  const auto named = [&](std::int32_t message_id) {
    return chosen(message_id, [&](bt_message_t& message) {
      unit::fill_unit_name(message, user);
      fill_skill(message, id);
    });
  };
  // The unsigned cast keeps the shift free of sign extension. An id of 0x14000005 gives 0x14 and
  // takes this rule when a race is given; the line then carries both the user's own name and the
  // race name.
  if (((static_cast<std::uint32_t>(id) >> 24) & 0xFF) == 0x14 && request.name_race != 0) {
    return chosen(260, [&](bt_message_t& message) {
      unit::fill_unit_name(message, user);
      fill_tag_narrow(message, tag_str, get_bt_text(1, request.name_race), nullptr);
      fill_skill(message, id);
    });
  }
  // The order settles records with several bits: 0x01 of `flags_84` together with 0x04 of
  // `flags_85` gives 120, not 119.
  if ((effective.flags_84 & 0x01) != 0) return named(120);
  if ((effective.flags_81 & 0x10) != 0) return named(static_cast<std::uint8_t>(user.type) != 0 ? 175 : 176);
  if ((effective.flags_85 & 0x01) != 0) return named(118);
  if ((effective.flags_85 & 0x04) != 0) {
    return chosen(119, [&](bt_message_t& message) {
      unit::fill_unit_name(message, user);
      fill_id_name(message, id);
    });
  }
  return {};
}

}  // namespace

announcement_t choose_announcement(const unit::unit_t& user, const info::skillinf_t& base,
                                   const info::skillinf_t& effective,
                                   const announcement_request_t& request) {
  bt_message_t& message = announcement_message();
  const choice_t choice = choose_into(message, user, base, effective, request);
  announcement_t made{choice.message, {}, choice.deferred};
  // A deferred choice returns its id, 156, with empty text.
  if (choice.message != 0 && !choice.deferred) made.text = to_narrow_view(message);
  return made;
}

// True means that nothing was logged and the caller still owes a call to `announce_deferred`.
// False covers both a logged line and a silent use.
bool announce_use(act::action_t& action, const unit::unit_t& user, const info::skillinf_t& base,
                  const info::skillinf_t& effective, const announcement_request_t& request) {
  bt_message_t& message = announcement_message();
  const choice_t choice = choose_into(message, user, base, effective, request);
  if (choice.deferred) return true;
  if (choice.message != 0) append_show_log_move(action, share_text(message));
  return false;
}

void announce_deferred(act::action_t& action, const unit::unit_t& user,
                       const std::vector<std::shared_ptr<unit::unit_t>>& targets) {
  for (const auto& target : targets) {
    const info::unitinf_t* record = target ? target->info : nullptr;
    // The first target with a record and bit 0x02 of byte 70 clear triggers the line, and the loop
    // ends there, so a use on five such targets logs it once. If none qualifies, nothing is
    // logged.
    if (record == nullptr || (unit::info_byte(record, 70) & 0x02) != 0) continue;
    bt_message_t message = get_bt_message(156, 0);
    unit::fill_unit_name(message, user);
    action.attached_orders.push_back(make_log_order(share_text(message)));
    return;
  }
}

void carry_pending_piece(system_t& world, act::action_t& action, const info::skillinf_t& base) {
  if (!world.pending_piece) return;
  // The hinted wrapping plays the piece before the use's own suborders.
  if ((base.flags_84 & 0x80) != 0) {
    action.extra_suborders.insert(action.extra_suborders.begin(), std::move(world.pending_piece));
  } else {
    action.extra_suborders.push_back(std::move(world.pending_piece));
  }
  // The slot is emptied so that the next use doesn't carry the same piece again.
  world.pending_piece.reset();
}

void append_target_lines(act::action_t& action, const unit::unit_t& target, bool first_flag,
                         bool second_flag) {
  if (!first_flag && !second_flag) return;
  // The first flag wins: with both set only 204 is written, and 205 needs the second flag alone.
  bt_message_t message = get_bt_message(first_flag ? 204 : 205, 0);
  unit::fill_unit_name(message, target);
  append_show_log(action, share_text(message));
}

void append_target_messages(act::action_t& action, const target_entry_t& target) {
  if (target.unit)
    append_target_lines(action, *target.unit, target.theft_message != 0, target.money_message != 0);
}

void append_throw_miss(act::action_t& action, const unit::unit_t& target, const info::skillinf_t& base,
                       const info::skillinf_t& effective, std::int32_t hit_level) {
  // A miss is level 1 or below, so level 2 writes nothing. The line also needs a throw and bit
  // 0x02 of the effective `flags_82`.
  if ((effective.flags_82 & 0x02) == 0 || hit_level > 1 || base.effect_kind != 1) return;
  bt_message_t message = get_bt_message(186, 0);
  unit::fill_unit_name(message, target);
  fill_id_name(message, base.id);
  log_text_t text = share_text(message);
  if (!text->empty()) append_show_log(action, text);
}

void append_throw_message(act::action_t& action, const unit::unit_t& user, const info::skillinf_t& base,
                          const data::item_t& item) {
  // The parameter is used as a message id only when the record is a throw; 0 means that the throw
  // has no line.
  const std::int32_t message_id = base.params[1];
  if (base.effect_kind != 1 || message_id == 0) return;
  bt_message_t message = get_bt_message(message_id, 0);
  data::format_item_label(message, item);
  unit::fill_unit_name(message, user);
  append_show_log(action, share_text(message));
}

std::string vanishing_line(const data::item_t& item) {
  bt_message_t message = get_bt_message(246, 0);
  data::format_item_label(message, item);
  // The text is copied into a string of its own, since the message ends with this call.
  return to_narrow_text(message).c_str();
}

}  // namespace velkor::battle::logic
