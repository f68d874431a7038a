/*
 * Builds flat figures from a race's actor record, whose figure_kind chooses between a sprite and a
 * model. load_puppet looks the record up, converts layout units to screen pixels and wraps the
 * shape in a puppet that owns it; make_shape hands out the bare shape and leaves placing it to the
 * caller. Model puppets also switch the battle view's radar for as long as they live.
 */
#include "interface/shape/load_puppet.h"

#include <utility>

#include "battle/core/view.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "interface/actor/actor_info.h"
#include "interface/actor/actor_path.h"
#include "interface/shape/model_shape.h"
#include "interface/shape/puppet_ex.h"
#include "interface/shape/sprite_shape.h"
#include "interface/view/view_facade.h"
#include "scene/links/scene_links.h"

namespace velkor::Interface {

namespace {

constexpr std::int32_t kFlatSpritePriority = 0x7fff8011;
constexpr std::int32_t kRadarHidingMode = 2;
constexpr std::int32_t kRadarSmallMode = 1;

// Null when the view is null, is not a view_facade_t or has no inner view; callers then leave the
// radar alone.
cockpit_links_t* cockpit_of(interface_t* view) {
  auto* facade = dynamic_cast<view_facade_t*>(view);
  return facade != nullptr && facade->view != nullptr ? facade->view->cockpit_links_ptr : nullptr;
}

// A model figure; while it lives a radar shown in mode 2 is shown in mode 1.
class model_t final : public puppet_ex {
 public:
  model_t(std::weak_ptr<model_t> self, core::core_t& core, interface_t* view, const actorinf_t& record,
          std::shared_ptr<shape_t> shape, float x, float y, float scale, double opacity)
      : puppet_ex(std::weak_ptr<puppet_ex>(self), core, record, std::move(shape), x, y, scale, opacity),
        view_(view) {
    cockpit_links_t* cockpit = cockpit_of(view_);
    if (cockpit == nullptr) return;
    // Without a radar_mode callback the mode counts as 1, so the radar is not touched.
    radar_mode_ = cockpit->radar_mode ? cockpit->radar_mode() : kRadarSmallMode;
    if (radar_mode_ != kRadarHidingMode || !cockpit->show_radar) return;
    cockpit->show_radar(kRadarSmallMode);
    radar_changed_ = true;
  }
  ~model_t() override {
    // Restores the mode only if this figure changed it. The view is looked up again through the
    // bare pointer, so a view that was passed in must outlive the figure.
    if (!radar_changed_) return;
    cockpit_links_t* cockpit = cockpit_of(view_);
    if (cockpit != nullptr && cockpit->show_radar) cockpit->show_radar(radar_mode_);
  }

 private:
  interface_t* view_;
  std::int32_t radar_mode_ = kRadarSmallMode;
  bool radar_changed_ = false;
};

std::shared_ptr<model_shape_t> model_shape_of(core::has_3d_t* scene, const actorinf_t& record) {
  const velkor::string_t path = actor_path(record);
  return make_model_shape(scene, record, path.c_str());
}

}  // namespace

std::shared_ptr<puppet_t> load_puppet(core::core_t& core, core::has_3d_t* scene, interface_t* view,
                                      std::int32_t race, const D3DXVECTOR2& position, float scale,
                                      std::int32_t /*priority*/, double opacity) {
  const actorinf_t* record = find_actorinf(static_cast<gameid::RACE_ID>(race));
  if (record == nullptr) return nullptr;
  const double ui_scale = graphic::content_scale();
  const platform::win::RECT screen = scene_links::shell().content_rect();
  // ui_scale is already part of s, so the record's offset is multiplied by s alone and the
  // position by ui_scale. With scale 1, ui_scale 2, size_factor 1 and flat_scale 0.5, s is 1;
  // flat_x 10 and position.x 100 then give x = 10 + 200 = 210 plus the screen's left edge.
  const float s = static_cast<float>(scale * ui_scale * record->size_factor * record->flat_scale);
  const float x = static_cast<float>(s * record->flat_x + position.x * ui_scale + screen.left);
  const float y = static_cast<float>(s * record->flat_y + position.y * ui_scale + screen.top);
  switch (record->figure_kind) {
    case figure_sprite:
      return make_puppet_ex(core, *record, make_sprite_shape(core, *record, kFlatSpritePriority), x, y, s, opacity);
    case figure_model:
      // Tested before the model is loaded; a sprite needs no scene.
      if (scene == nullptr) return nullptr;
      return pre_shared::make<model_t>(core, view, *record, model_shape_of(scene, *record), x, y, s, opacity);
    default:
      return nullptr;
  }
}

std::shared_ptr<shape_t> make_shape(core::core_t& core, core::has_3d_t* scene, std::int32_t priority,
                                    const actorinf_t& record) {
  switch (record.figure_kind) {
    case figure_model:
      // A null scene still loads the model, but the shape then enters no render container.
      return model_shape_of(scene, record);
    case figure_sprite:
      return make_sprite_shape(core, record, priority);
    default:
      return nullptr;
  }
}

}  // namespace velkor::Interface
