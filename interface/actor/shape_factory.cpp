/*
 * Builds the figure for an actor record. The record's kind picks the route: an effect is made by
 * its number, a model from its path, and anything else as a sprite, either the shared item figure
 * or a numbered unit image. Every route multiplies the requested scale by the record's size
 * factor. The opacity is applied last, once a figure exists.
 */
#include "interface/actor/shape_factory.h"

#include <cstdint>

#include "interface/actor/actor_info.h"
#include "interface/actor/actor_path.h"
#include "puppet/puppet.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kItemFigure = -1;

const velkor::string_t& item_figure_path() {
  static const velkor::string_t path("BATTLE\\ITEM");
  return path;
}

std::shared_ptr<puppet::puppet_t> make_figure(core::has_3d_t* scene, const actorinf_t& record, float scale,
                                              bool figure_flag, bool registered) {
  const float base_scale = scale * record.size_factor;
  switch (record.figure_kind) {
    case figure_model:
    case figure_model_lower: {
      const velkor::string_t path = actor_path(record);
      // A model record without a path makes no figure, so the shape comes back with a null puppet,
      // which callers must check.
      if (path.empty()) return nullptr;
      // The puppet table files both model letters under 'M'.
      return puppet::puppet_t::create(scene, 'M', path, base_scale, !figure_flag, !registered);
    }
    default:
      break;
  }
  // The image number -1 selects the shared item figure and has to be caught before the number is
  // formatted into a path.
  if (record.image_number == kItemFigure) {
    return puppet::puppet_t::create(scene, 'S', item_figure_path(), base_scale, !figure_flag, !registered);
  }
  velkor::string_t path;
  // The number is padded to three digits: 7 gives UNIT\CH007.
  path.format("UNIT\\CH%03d", static_cast<int>(record.image_number));
  return puppet::puppet_t::create(scene, 'S', path, base_scale, !figure_flag, !registered);
}

}  // namespace

actor_shape_t make_shape(core::has_3d_t* scene, const actorinf_t& record, bool pre_roll, float scale, float opacity,
                   bool figure_flag, bool registered) {
  actor_shape_t shape;
  // Only this route uses pre_roll, and it does not use figure_flag.
  if (record.figure_kind == figure_effect) {
    shape.puppet = puppet::puppet_t::create_effect(scene, static_cast<std::uint32_t>(record.image_number), pre_roll,
                                                   0, record.folder_selector, record.figure_parameter2,
                                                   scale * record.size_factor, !registered);
  } else {
    shape.puppet = make_figure(scene, record, scale, figure_flag, registered);
  }
  // The returned factor is stored in the shape, so the opacity request has a holder from the
  // start.
  if (shape.puppet && opacity != 1.0f) shape.opacity = shape.puppet->push_alpha(opacity);
  return shape;
}

}  // namespace velkor::Interface
