/*
 * Builds the on-screen figure of a unit from its creation record, answers questions about its
 * geometry and takes it down again. The constructor makes the puppet first and then poses it,
 * because the later steps write to that puppet and read its yaw and lean back. Size, width and
 * height are worked out from the live puppet on each call. On destruction the same answers are
 * copied into a snapshot in the view's residua, so they outlive the figure.
 */
#include "interface/actor/actor.h"

#include <cmath>
#include <utility>

#include "battle/core/system.h"
#include "interface/actor/actor_info.h"
#include "interface/actor/puppet_pose.h"
#include "interface/actor/render_hook.h"
#include "interface/actor/room_index.h"
#include "interface/actor/shape_factory.h"
#include "interface/aura/aura_switch.h"
#include "interface/fade/floating.h"
#include "interface/hug/hug.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"
#include "vlib/random/random_draws.h"
#include "vlib/random/xorshift.h"

namespace velkor::Interface {
namespace {

constexpr float kCellSize = 5.0f;
constexpr std::int32_t kRevealedKind = 13;
constexpr std::int32_t kIdlePriority = static_cast<std::int32_t>(0x80007fffu);
constexpr float kGroundSnap = 0.01f;

// Shift from the unit's own point to the middle of its square of cells, along +x and -z. Size 1
// needs no shift; size 3 gives (5, 0, -5).
D3DXVECTOR3 centre_offset(std::int32_t size) {
  const auto cells = static_cast<float>(size - 1);
  return {cells * kCellSize * 0.5f, 0.0f, cells * -kCellSize * 0.5f};
}

// 270 degrees, give or take up to 60 in steps of 10.
float random_facing_base() {
  // Seeded once, on the first call, and then shared by all actors, so each call goes on in the
  // same sequence.
  static Xorshift::xorshift_t<64> generator = [] {
    Xorshift::xorshift_t<64> seeded;
    seeded.reseed();
    return seeded;
  }();
  // k = 6 gives 270 degrees, k = 0 gives 210.
  const std::int32_t k = draw_uniform_int_from(generator, 0, 12);
  return static_cast<float>(k - 6) * 0.17453292f + 4.712389f;
}

stratum::floor_structure_t* floor_of(const implement_t* view) {
  if (view == nullptr || view->display == nullptr || !view->display->stratum) return nullptr;
  return view->display->stratum->structure.get();
}

core::has_3d_t* scene_of(const implement_t* view) { return view ? view->scene : nullptr; }

}  // namespace

// Without an info record the constructor stops early: there is no puppet, the marker keeps no
// cell, and width and height report their fallbacks.
actor_t::actor_t(std::weak_ptr<actor_t> self, const unit_actor_init_t& record, const actor_creation_t& creation)
    : enable_pre_shared_from_this(std::move(self)),
      figure_flag(creation.figure_flag),
      shadow_param(record.shadow_param),
      flag_a(record.flag_a),
      race(record.race),
      info_record(creation.info),
      base_scale_(record.scale),
      scale(record.scale),
      view(creation.view),
      unit(record.unit),
      footer_flag(record.footer_flag),
      size_cells(record.size),
      flag_b(record.flag_b) {
  if (view != nullptr && view->residua_owned) residua = view->residua_owned;
  aura_params[0] = record.aura.scale;
  aura_params[1] = record.aura.particle_size;
  offset = centre_offset(size_cells);
  display_point_ = offset;
  const std::uint32_t flags = info_record ? info_record->flags : 0;
  marker.kind = record.kind;
  // The flag overrides only the effective kind. The record's own kind is kept, since modify falls
  // back to it when it is given kind 0.
  marker.effective_kind = (flags & actor_flag_marker_3) != 0 ? 3 : record.kind;
  marker.revealed = marker.effective_kind == kRevealedKind;
  marker.unit = unit;
  marker.actor = weak_this;
  pre_roll = (flags & actor_flag_no_variant) != 0 ? false : creation.pre_roll;
  if (info_record == nullptr) return;

  actor_shape_t shape = make_shape(scene_of(view), *info_record, pre_roll, scale, record.opacity, figure_flag, true);
  puppet = std::move(shape.puppet);
  creation_opacity = std::move(shape.opacity);

  // Must come before the yaw is set below, which adds this base to the creation facing.
  if ((flags & actor_flag_fixed_pose) != 0) facing_base = random_facing_base();

  const char* idle = info_record->idle_motion;
  // The name has no terminating zero when it fills the field, so its length is bounded by the
  // field size.
  const std::size_t idle_length = strnlen(idle, sizeof info_record->idle_motion);
  if (puppet && idle_length != 0) {
    velkor::string_t name(idle, static_cast<std::ptrdiff_t>(idle_length));
    name.make_upper();
    holds.push_back(puppet->add_passive(name, kIdlePriority, true, false, -1, 0));
  }

  const D3DXVECTOR3& point = creation.point;
  // A NaN in any coordinate leaves the actor at the origin, with only the offset in its display
  // point.
  if (!std::isnan(point.x) && !std::isnan(point.y) && !std::isnan(point.z)) {
    position_ = point;
    display_point_ = point + offset;
    puppet_pose::set_display_point(puppet.get(), display_point_);
  }
  // NaN means that no direction was given; the figure then turns only by its base, if it has one.
  if (!std::isnan(creation.facing)) {
    puppet_pose::set_yaw(puppet.get(), facing_base + creation.facing);
  } else if (facing_base != 0.0f) {
    puppet_pose::set_yaw(puppet.get(), facing_base);
  }

  if (puppet) {
    puppet_pose::set_offset(puppet.get(), {0.0f, info_record->centre_offset * scale, info_record->centre_depth});
    puppet_pose::set_ground_snap(puppet.get(), kGroundSnap);
    puppet_pose::set_base_lift(puppet.get(), info_record->base_lift);
    // The hook refers to this actor, so the destructor and modify have to clear it on a puppet
    // they let go.
    if (puppet_pose::is_model(puppet.get())) puppet->set_render_callback(make_render_hook(*this));
    puppet->get()->set_shadow(info_record->depth_value, static_cast<float>(shadow_param),
                              {0.0f, 0.0f, -info_record->centre_depth});
  }
  facing = puppet_pose::yaw(puppet.get());
  lean = puppet_pose::lean(puppet.get());
  puppet_pose::refresh(puppet.get());

  switch_creation_auras(*this, record.aura);
  follow_floating_flag(*this);

  // A creation cell still at kNoCell in both parts skips the lookup, and the room stays at -2.
  if (creation.cell[0] != marker.cell[0] || creation.cell[1] != marker.cell[1]) {
    marker.cell[0] = creation.cell[0];
    marker.cell[1] = creation.cell[1];
    marker.room = room_index_at(floor_of(view), marker.cell);
  }
}

actor_t::~actor_t() {
  if (const std::shared_ptr<hug_t> live = hug.lock()) live->finish(false);
  // Has to happen in the destructor body, while the puppet that the geometry is read from still
  // exists. A snapshot already stored for the unit is kept, not replaced.
  if (const std::shared_ptr<residua_t> left = residua.lock()) left->try_emplace(unit, *this);
  while (!holds.empty()) holds.pop_back();
  if (puppet) puppet->set_render_callback({});
}

// The pointer leads into the actor itself: it dies with the actor, and the next call overwrites
// the values.
const float* actor_t::size() const {
  shown_size_ = puppet_pose::scale_pair(puppet.get());
  return shown_size_.data();
}

// Two cells at x scale 1.5 and ratio 1 give 2 * 5 * 1.5 = 15. The fallback of one cell is not
// scaled.
float actor_t::width() const {
  if (info_record == nullptr || std::isnan(info_record->width_cells)) return kCellSize;
  return info_record->width_cells * kCellSize * puppet_pose::scale_pair(puppet.get())[0] * scale_ratio;
}

float actor_t::height() const {
  if (info_record == nullptr || std::isnan(info_record->height)) return 1.0f;
  return puppet_pose::scale_pair(puppet.get())[1] * info_record->height * scale_ratio;
}

float actor_t::lift() const { return puppet_pose::lift(puppet.get()); }

// The values are copied, but info_ stays a bare pointer, so the record must outlive the snapshot.
residuum_t::residuum_t(const actor_t& actor)
    : info_(actor.info()),
      display_point_(actor.display_point()),
      position_(actor.position()),
      size_{actor.size()[0], actor.size()[1]},
      width_(actor.width()),
      height_(actor.height()),
      base_scale_(actor.base_scale()),
      lift_(actor.lift()) {}

}  // namespace velkor::Interface
