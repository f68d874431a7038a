/*
 * Maps an event's kind to a part class, whose constructor then takes what it needs from the event.
 * The motion table calls this once for each list an event is routed to, so a part is not shared
 * between lists.
 */
#include "battle/act/motion/make_part.h"

#include "battle/act/motion/motion_parts.h"

namespace velkor::battle::act {

// The cursor must already stand past the event's code, since the constructors read from its
// current position. Only kinds 1, 4, 5, 18 and 21 look at the modifiers; kinds 19, 22, 25 and 31
// read no items either.
std::shared_ptr<part_t> make_part(std::int32_t kind, value_cursor_t& items, std::uint32_t modifiers) {
  switch (kind) {
    case 1: return std::make_shared<step_t>(items, modifiers);
    case 2: return std::make_shared<damage_t>(items);
    case 3: return std::make_shared<se_t>(items);
    case 4: return std::make_shared<hitmark_t>(items, modifiers);
    case 5: return std::make_shared<effect_t>(items, modifiers);
    case 9: return std::make_shared<shake_t>(items);
    case 12: return std::make_shared<warp_t>(items);
    case 14: return std::make_shared<user_move_t>(items);
    case 15: return std::make_shared<voice_t>(items);
    case 16: return std::make_shared<blow_t>(items);
    case 17: return std::make_shared<singly_t>(items);
    case 18: return std::make_shared<alpha_t>(items, modifiers);
    case 19: return std::make_shared<valets_flash_t>();
    case 20: return std::make_shared<recipro_t>(items);
    case 21: return std::make_shared<scale_t>(items, modifiers);
    case 22: return std::make_shared<end_regard_t>();
    case 23: return std::make_shared<resume_music_t>(items);
    case 24: return std::make_shared<dark_t>(items);
    case 25: return std::make_shared<support_t>();
    case 26: return std::make_shared<passive_anime_t>(items);
    case 27: return std::make_shared<pause_bogey_t>(items);
    case 28: return std::make_shared<rise_t>(items);
    case 29: return std::make_shared<fall_t>(items);
    case 30: return std::make_shared<toss_t>(items);
    case 31: return std::make_shared<preload_t>();
    // The table reader drops an event whose part is null.
    default: return nullptr;
  }
}

}  // namespace velkor::battle::act
