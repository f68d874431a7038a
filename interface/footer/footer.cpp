/*
 * Draws an actor's footer from two slots, a text and a hit point gauge, and keeps it at the
 * figure's place on screen. The setters change a drawer and mark it dirty; prepare_content, run
 * when the footer is prepared for drawing, rebuilds dirty drawers, follows the actor if something
 * is to be seen and then prepares the children. Visibility comes from the shared input, the view's
 * display flags and the hold, and a change in one of them leads to a rebuild.
 */
#include "interface/footer/footer.h"

#include <cstdio>

#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/footer/footer_drawers.h"
#include "interface/footer/footer_hp_rule.h"
#include "interface/footer/footer_input.h"
#include "interface/footer/footer_lists.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"
#include "scene3d/render_view.h"
#include "vlib/math/rounding.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kFooterPriority = 0x7fff8001;
constexpr std::int32_t kShowKind2Bit = 0x20;
constexpr std::uint32_t kNoHitPointsFlag = 0x10;
constexpr D3DCOLOR kPlainColour = 0xffffffffu;
constexpr D3DCOLOR kAlternateColour = 0xffff952bu;
constexpr float kGroundHeight = 0.05f;
constexpr float kBelowOffset = 10.0f;
constexpr float kAboveOffset = -4.0f;

bool footer_kind_in(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

}  // namespace

// The kind fixes the layout for the footer's life: 6 to 13 stand below the figure's point, and of
// these 6 to 11 also print the hit points as a number. Kind 12, for example, has a gauge without a
// number.
footer_t::footer_t(core::core_t& core, const std::shared_ptr<actor_t>& actor, std::int32_t kind)
    : draw::has_children_t(0, 0.0f),
      actor(actor),
      flags_ref(actor && actor->view ? &actor->view->display_flags : nullptr),
      kind(kind),
      below(footer_kind_in(kind, 6, 13)),
      hp_text(footer_kind_in(kind, 6, 11)),
      kind2(kind == 2),
      input(footer_input_of(core)),
      core(&core) {
  text_part.shown = below;
  text_part.input = input.get();
  hp_part.shown = below;
  // A gauge below the figure stays shown because it follows no input; the other kinds start hidden
  // and wait for the input to turn visible.
  hp_part.input = below ? nullptr : input.get();
}

footer_t::~footer_t() = default;

std::shared_ptr<footer_t> make_footer(core::core_t& core, const std::shared_ptr<actor_t>& actor, std::int32_t kind) {
  auto footer = std::make_shared<footer_t>(core, actor, kind);
  core.draws->insert(footer);
  return footer;
}

void footer_t::set_text(const basic_string_t<char>& text, bool small, D3DCOLOR colour) {
  if (!text_part.drawer) {
    text_part.drawer = std::make_shared<footer_text_t>(text, small, colour);
    return;
  }
  // The cast relies on this method being the one that fills the text slot.
  auto& drawer = static_cast<footer_text_t&>(*text_part.drawer);
  // Setting the same text again each frame costs no rebuild.
  if (drawer.text == text && drawer.small == small && drawer.colour == colour) return;
  drawer.text = text;
  drawer.small = small;
  drawer.colour = colour;
  drawer.dirty = true;
}

void footer_t::set_name_text(const basic_string_t<char>& text) {
  // A name takes the place of the hit points, so the gauge goes.
  hp_part.drawer.reset();
  set_text(text, false, kPlainColour);
}

void footer_t::set_hp(std::uint32_t info_flags, std::int32_t mode, double max_hp, double hp) {
  // Leaves the footer untouched, including a gauge or text it already has.
  if ((info_flags & kNoHitPointsFlag) != 0) return;
  const footer_hp_shown_t shown = footer_hp_shown(max_hp, hp);
  const bool alternate = mode == 1;
  if (!hp_part.drawer) {
    auto drawer = std::make_shared<footer_hp_t>(alternate);
    drawer->animator.set(shown.percent, true);
    // The gauge joins the advancers once, when it is made; later calls reuse it and change its
    // value.
    core->advancers->insert(drawer);
    hp_part.drawer = std::move(drawer);
  } else {
    auto& drawer = static_cast<footer_hp_t&>(*hp_part.drawer);
    drawer.animator.set(shown.percent, false);
    // The colour is part of the built content, so a change of mode throws that content away and
    // asks for a new build.
    if (drawer.alternate != alternate) {
      drawer.alternate = alternate;
      drawer.clear();
      drawer.dirty = true;
    }
  }
  // Kinds outside 6 to 11 keep whatever text they had.
  if (!hp_text) return;
  basic_string_t<char> number;
  number.format("%d%s", static_cast<int>(shown.number), "");
  set_text(number, true, alternate ? kAlternateColour : kPlainColour);
}

void footer_t::hold() {
  held = true;
  // Clears the gauge at once; update_slot keeps it empty if it becomes dirty during the hold.
  if (hp_part.drawer) hp_part.drawer->clear();
}

// Notes changes of visibility as dirt, rebuilds a dirty drawer and tells whether it has content. A
// rebuild for a hidden slot passes kind 0 in place of the footer's own.
bool footer_t::update_slot(slot_t& slot, bool hidden) {
  const bool blind = flags_ref != nullptr && (*flags_ref & kShowKind2Bit) != 0;
  if (slot.input != nullptr && slot.shown != slot.input->visible) {
    slot.shown = slot.input->visible;
    slot.blind = blind;
    if (slot.drawer) slot.drawer->dirty = true;
  } else if (kind2 && blind != slot.blind) {
    slot.blind = blind;
    if (slot.drawer) slot.drawer->dirty = true;
  }
  if (!slot.drawer) return false;
  if (slot.drawer->dirty) {
    slot.drawer->dirty = false;
    // Kind 2 needs the display bit set as well as a visible slot.
    const bool shows = slot.shown && !(kind2 && !blind) && !hidden;
    slot.drawer->build(*this, shows ? kind : 0);
  }
  return slot.drawer->has_content();
}

void footer_t::follow_actor() {
  const std::shared_ptr<actor_t> shown_actor = actor.lock();
  // The footer can outlive its actor; emptying both drawers leaves nothing to draw.
  if (!shown_actor) {
    if (text_part.drawer) text_part.drawer->clear();
    if (hp_part.drawer) hp_part.drawer->clear();
    return;
  }
  const puppet::implement_t* figure = shown_actor->puppet ? shown_actor->puppet->get() : nullptr;
  // Without a figure there is nothing to stand under.
  if (figure == nullptr) {
    bone.alpha = 0.0;
    return;
  }
  // The figure's own height is left out, so the footer stays on the ground while the figure rises.
  const D3DXVECTOR3 ground(figure->position.x, kGroundHeight, figure->position.z);
  D3DXVECTOR3 screen;
  D3DXVec3ProjectArray(&screen, sizeof(D3DXVECTOR3), &ground, sizeof(D3DXVECTOR3), &render::current_view.viewport,
                       nullptr, nullptr, &render::current_view.transform, 1);
  // Outside this range the point lies beyond the near or far plane; the negated form also turns
  // away a NaN depth.
  if (!(screen.z > 0.0f && screen.z < 1.0f)) {
    bone.alpha = 0.0;
    return;
  }
  // A flagged actor's footer gets a priority one higher than the others.
  set_order(kFooterPriority + (shown_actor->footer_flag ? 1 : 0), depth);
  const std::int32_t x = truncate_to_int32(round_half_even(screen.x));
  const std::int32_t y = truncate_to_int32(round_half_even(screen.y));
  // Compared in whole pixels, so movement below a pixel leaves the matrix alone.
  if (x != screen_x || y != screen_y) {
    screen_x = x;
    screen_y = y;
    const platform::win::RECT content = scene_links::shell().content_rect();
    const double scale = graphic::content_scale();
    const float offset = below ? kBelowOffset : kAboveOffset;
    const float to_x = static_cast<float>((x - content.left) / scale);
    // The offset is added in window pixels, before scaling: y = 400, top = 40, an offset of 10 and
    // a scale of 2 give 185.
    const float to_y = static_cast<float>((y + offset - content.top) / scale);
    // The footer follows a walking figure frame by frame: its own matrix is moved in place.
    if (bone.matrix && bone.matrix.use_count() == 1 && (to_x != 0.0f || to_y != 0.0f))
      D3DXMatrixTranslation(bone.matrix.get(), to_x, to_y, 0.0f);
    else
      bone.matrix = graphic::translation_matrix(to_x, to_y);
  }
  // Takes the figure's opacity, so the footer fades along with it, and undoes the 0 set while it
  // was off screen.
  bone.alpha = figure->opacity;
}

void footer_t::prepare_content(const draw::bone_t&, const draw::bone_t& parent) {
  // The first preparation after the last handle dies lifts the hold; marking the gauge dirty
  // brings back what hold cleared.
  if (held && !holds_live_handle(footer_hold_list())) {
    held = false;
    if (hp_part.drawer) hp_part.drawer->dirty = true;
  }
  const bool text_shown = update_slot(text_part, false);
  // Both slots are updated before the test below, since calling them inside it would skip the
  // gauge whenever the text is shown.
  const bool hp_shown = update_slot(hp_part, held);
  if (text_shown || hp_shown) follow_actor();
  // Combined after follow_actor, so the children get this frame's position and alpha.
  const draw::bone_t own(parent, bone);
  children.prepare_all(own);
}

}  // namespace velkor::Interface
