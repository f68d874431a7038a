/*
 * Builds the presentation's snapshots from a live unit, and copies them.
 */
#include "battle/act/snapshots/pre_unit.h"

#include "battle/unit/object.h"

namespace velkor::battle::act {

namespace {
constexpr std::int32_t kCannotActCondition = 0x24000005;
}

// Members are initialised in declaration order, and the copy and the combined `inactive` read
// flags set before them, so keep that order in the struct.
detail::pre_unit_t::pre_unit_t(const unit::unit_t& source)
    : unit(source.serial),
      kind(source.info != nullptr ? source.info->id : 0),
      info(source.info),
      traits(source.type),
      held(source.has_condition(kCannotActCondition) ? 1 : 0),
      ai_inactive(source.ai_inactive() ? 1 : 0),
      ai_inactive_copy(ai_inactive),
      inactive_flag(source.inactive ? 1 : 0),
      inactive(inactive_flag != 0 || ai_inactive != 0 ? 1 : 0),
      facing(source.dir) {}

pre_unit_t::pre_unit_t(const unit::unit_t& source)
    : detail::pre_unit_t(source), from_area(source.area), to_area(source.area) {}

// Written out because `owned` cannot be copied and stays null here. A field added to the struct
// must be added here too.
pre_unit_t::pre_unit_t(const pre_unit_t& other)
    : detail::pre_unit_t(other),
      from_area(other.from_area),
      to_area(other.to_area),
      cues(other.cues),
      voice_set(other.voice_set),
      cue_choices(other.cue_choices),
      flag(other.flag) {}

}  // namespace velkor::battle::act
