/*
 * Turns a miasma level into the alpha of a full-screen picture. set_level looks up the target, and
 * advance eases the shown value toward it on running frames. Both go through update_picture, which
 * clears the dirty flag once the target is shown, so advance then rests until the next level; an
 * immediate change updates the picture without waiting for a frame.
 */
#include "interface/hud/miasma.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "battle_records/bt_config.h"
#include "interface/hud/override_image.h"
#include "scene/core/core.h"
#include "widget/image_box.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kLevelCountId = 53;
constexpr std::int64_t kFirstOpacityId = 55;
constexpr std::int64_t kOpacityIdStride = 3;

}  // namespace

std::int32_t miasma_opacity(std::int32_t level) {
  const std::int32_t top = std::max(get_config_int(kLevelCountId, 0) - 1, 0);
  // As unsigned numbers, negative levels are huge, so one comparison sends them to the last entry
  // too. With a count of 4, level 1 reads entry 58, while levels 7 and -1 read 64.
  const std::int64_t index =
      static_cast<std::uint32_t>(level) < static_cast<std::uint32_t>(top) ? level : top;
  const std::int64_t id = kFirstOpacityId + kOpacityIdStride * index;
  // A level count beyond the id range names no entry.
  const double fraction =
      id <= std::numeric_limits<std::int32_t>::max() ? get_config_real(static_cast<std::int32_t>(id), 0.0) : 0.0;
  const double scaled = std::trunc(fraction * 255.0);
  if (std::isnan(scaled)) return 0;
  // Converting a double outside the integer's range is undefined in C++, hence the NaN test and
  // this clamp. A fraction of 0.5 gives 127.
  return static_cast<std::int32_t>(std::clamp(scaled, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

miasma_t::miasma_t(std::weak_ptr<miasma_t> self, core::core_t& core)
    : pre_shared::enable_pre_shared_from_this<miasma_t>(std::move(self)),
      picture(make_screen_picture(core, image, priority, 0.0)) {
  opacity.set(0, false);
  const std::shared_ptr<miasma_t> shared = shared_from_this();
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(shared));
  core.owned->attach(shared);
}

miasma_t::~miasma_t() = default;

void miasma_t::set_level(std::int32_t level, bool immediate) {
  opacity.set(miasma_opacity(level), immediate);
  dirty = true;
  if (immediate) update_picture();
}

void miasma_t::advance(const inputter::state_t& state) {
  if (!dirty || !state.running) return;
  opacity.step(state.elapsed * step_scale);
  update_picture();
}

void miasma_t::update_picture() {
  const std::int32_t shown = opacity.truncated();
  if (picture) picture->set_alpha(shown / 255.0);
  dirty = shown != opacity.target;
}

}  // namespace velkor::Interface
