/*
 * Draws a strip of log lines at the bottom of the screen and ends itself when no line is left.
 * add_line puts a line in the bottom row and pushes older ones on; advance runs their timers,
 * moves expired lines toward slot 0, fades them there and sets the strip's opacity in bone.alpha.
 * prepare_content turns the strip's template into screen vertices with that opacity, and
 * draw_content paints them before the text. Holding and narrowing rest on weak tokens, which lapse
 * when their last holder lets go.
 */
#include "interface/hud/dynamic_log.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "device/graphics/drawing/graphic_blend.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "scene/core/core.h"
#include "vlib/math/rounding.h"
#include "widget/font_text.h"

namespace velkor::Interface {
namespace {

constexpr unsigned kTextSize = 20;
constexpr D3DCOLOR kBand = 0x80000000u;
constexpr float kWide = 1280.0f;
// In narrow form the solid band ends at 1060 and fades out over the next 24 pixels.
constexpr float kNarrow = 1060.0f;
constexpr float kNarrowFadeEnd = 1084.0f;
// Opacity units per second: a full fade in takes 0.2 s and a full fade out 0.5 s.
constexpr double kFadeInPerSecond = 5.0;
constexpr double kFadeOutPerSecond = 2.0;
// The vertices of the strip's fan around vertex 0; d marks the band's right edge, e the end of
// its fade to the right (the same as d at full width).
enum class edge_t { zero, d, e };
// The x is symbolic because set_narrow resolves it to a coordinate for the current width.
struct template_vertex_t {
  edge_t x;
  float y;
  D3DCOLOR colour;
};
// Vertex 0 is the corner where the band meets both fades, and vertex 9 repeats vertex 1 to close
// the fan. At full width d equals e, so the triangles of the right fade have no area and draw
// nothing.
constexpr template_vertex_t kStrip[10] = {
    {edge_t::d, -120.0f, kBand}, {edge_t::d, 0.0f, kBand},    {edge_t::zero, 0.0f, kBand},
    {edge_t::zero, -120.0f, kBand}, {edge_t::zero, -144.0f, 0}, {edge_t::d, -144.0f, 0},
    {edge_t::e, -144.0f, 0},     {edge_t::e, -120.0f, 0},     {edge_t::e, 0.0f, 0},
    {edge_t::d, 0.0f, kBand},
};
// How each screen coordinate snaps to a pixel before the half-pixel shift.
enum class snap_t { round, ceil, floor };
// Entry i belongs to vertex i of kStrip. The left edge snaps down and the far right edge up, so
// the strip never falls short of its sides; all vertices on d round alike and stay in line.
constexpr snap_t kSnapX[10] = {snap_t::round, snap_t::round, snap_t::floor, snap_t::floor, snap_t::floor,
                               snap_t::round, snap_t::ceil,  snap_t::ceil,  snap_t::ceil,  snap_t::round};
constexpr snap_t kSnapY[10] = {snap_t::round, snap_t::ceil,  snap_t::ceil,  snap_t::ceil,  snap_t::round,
                               snap_t::floor, snap_t::floor, snap_t::floor, snap_t::round, snap_t::ceil};

// For example, 1060.3 becomes 1059.5 with round and 1060.5 with ceil.
float snapped(float value, snap_t how) {
  switch (how) {
    case snap_t::round: return round_half_even(value) - 0.5f;
    case snap_t::ceil: return std::ceil(value) - 0.5f;
    case snap_t::floor: break;
  }
  return std::floor(value) - 0.5f;
}

D3DCOLOR with_opacity(D3DCOLOR colour, double opacity) {
  // Only the alpha byte is scaled: 0x80 at opacity 0.5 becomes 0x40. Results outside 0 to 255 are
  // limited before the conversion to an integer.
  const double alpha = round_half_even(static_cast<double>(colour >> 24) * opacity);
  const double clamped = alpha >= 255.0 ? 255.0 : (alpha > 0.0 ? alpha : 0.0);
  return (colour & 0x00ffffffu) | (static_cast<D3DCOLOR>(clamped) << 24);
}

}  // namespace

std::weak_ptr<const void>& log_squeeze_token() {
  // A single slot for the whole program. It holds no ownership, so the log is squeezed only as
  // long as someone keeps the token alive.
  static std::weak_ptr<const void> token;
  return token;
}

dynamic_log_t::dynamic_log_t(std::weak_ptr<dynamic_log_t> self, core::core_t& core)
    : draw::has_children_t(draw_key, 0.0f),
      pre_shared::enable_pre_shared_from_this<dynamic_log_t>(std::move(self)),
      core_(&core) {
  // Neither list grows past row_count, so adding and retiring lines does not reallocate them.
  lines_.reserve(row_count);
  spare_texts_.reserve(row_count);
  // The origin sits at y 720 and the template's y values are negative, so the strip covers 576 to
  // 720.
  bone.matrix = graphic::translation_matrix(0.0f, 720.0f);
  bone.alpha = 0.0;
  for (int i = 0; i < 10; ++i) template_[i] = {0.0f, kStrip[i].y, 0.0f, 1.0f, kStrip[i].colour};
  set_narrow(!log_squeeze_token().expired());
  // Registered last, so that a failure above leaves nothing behind in the core.
  const std::shared_ptr<dynamic_log_t> shared = shared_from_this();
  core.draws->insert(std::static_pointer_cast<draw::node_t>(std::static_pointer_cast<draw::has_children_t>(shared)));
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(shared));
  core.owned->attach(shared);
}

dynamic_log_t::~dynamic_log_t() = default;

std::shared_ptr<const void> dynamic_log_t::hold() {
  // Holders share one token while any of them keeps it, and the hold lasts until the last copy is
  // gone. The integer inside is never read.
  if (std::shared_ptr<const void> token = hold_.lock()) return token;
  std::shared_ptr<const void> token = std::make_shared<int>(0);
  hold_ = token;
  return token;
}

void dynamic_log_t::set_narrow(bool narrow) {
  narrow_ = narrow;
  const float d = narrow ? kNarrow : kWide;
  const float e = narrow ? kNarrowFadeEnd : kWide;
  for (int i = 0; i < 10; ++i) {
    const edge_t x = kStrip[i].x;
    template_[i].x = x == edge_t::d ? d : (x == edge_t::e ? e : 0.0f);
  }
}

// Slot row_count is the bottom row at y 0, and each slot less shifts the text by one row_pitch.
// Text is repositioned only when the slot changes.
void dynamic_log_t::set_slot(line_t& line, double slot) {
  if (line.slot == slot) return;
  line.slot = slot;
  if (line.text)
    line.text->set_position(D3DXVECTOR2(0.0f, static_cast<float>((slot - row_count) * row_pitch)));
}

void dynamic_log_t::add_line(const basic_string_t<char>& text, std::weak_ptr<const void> pin) {
  double bound = row_count;
  for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
    // Walking back from the newest line, the bounds are row_count - 1, row_count - 2 and so on.
    // This frees the bottom row, while lines already further along stay where they are.
    bound -= 1.0;
    set_slot(*line, std::min(line->slot, bound));
    // A line still counting down gets its full rest again; one that has expired is not revived.
    if (line->timer > 0.0) line->timer = rest_seconds;
  }
  // Makes room for exactly one line by dropping the oldest, even if it is pinned.
  while (lines_.size() > row_count - 1) {
    retire_text(lines_.front());
    lines_.erase(lines_.begin());
  }
  line_t line;
  line.pin = std::move(pin);
  // Set directly, without set_slot, because text_for_new_line already places the widget at this
  // slot's position.
  line.slot = row_count;
  line.text = text_for_new_line();
  line.text->set_text(text);
  children.insert(std::static_pointer_cast<draw::node_t>(line.text));
  lines_.push_back(std::move(line));
}

void dynamic_log_t::retire_text(line_t& line) {
  if (!line.text) return;
  // Must come before the move below, which would leave a null pointer to remove.
  children.remove(line.text.get());
  if (spare_texts_.size() < row_count) spare_texts_.push_back(std::move(line.text));
  line.text.reset();
}

// A kept widget is set back to what a new line's text starts as: at the bottom row's anchor,
// white and opaque (the caller gives it its text, or none).
std::shared_ptr<widget::font_text_t> dynamic_log_t::text_for_new_line() {
  if (spare_texts_.empty()) {
    auto text = std::make_shared<widget::font_text_t>(kTextSize, D3DXVECTOR2(0.0f, 0.0f), 0xffffffffu, 1.0);
    text->set_align(-1, 2);
    return text;
  }
  std::shared_ptr<widget::font_text_t> text = std::move(spare_texts_.back());
  spare_texts_.pop_back();
  // Each setter finds the widget through its virtual base: only what differs is set.
  if (text->position() != D3DXVECTOR2(0.0f, 0.0f)) text->set_position(D3DXVECTOR2(0.0f, 0.0f));
  if (text->color() != 0xffffffffu) text->set_color(0xffffffffu);
  if (text->alpha() != 1.0) text->set_alpha(1.0);
  return text;
}

void dynamic_log_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  // Keeps the object alive until the function returns, even if suicide drops the last other
  // reference.
  const std::shared_ptr<dynamic_log_t> keep = shared_from_this();
  if (lines_.empty()) {
    suicide();
    return;
  }
  const double elapsed = state.elapsed;
  const bool is_held = held();
  // A hold freezes the timers, but lines that have already expired go on moving and fading.
  if (elapsed > 0.0 && !is_held)
    for (line_t& line : lines_) line.timer -= elapsed;

  int count = 0;
  double target = 1.0;
  double fade_target = 0.0;
  bool pinned_above = false;
  for (auto line = lines_.begin(); line != lines_.end();) {
    // A line with time left or a live pin stays in its slot, and expired lines behind it queue up
    // from the next slot on.
    if (line->timer > 0.0 || !line->pin.expired()) {
      target = line->slot + 1.0;
      ++count;
      fade_target = 1.0;
      pinned_above = true;
      ++line;
      continue;
    }
    // With no resting line ahead, the target is the number of lines kept so far: the first expired
    // line heads for slot 0 and the second waits at 1 until the first is erased.
    if (!pinned_above) target = count;
    // Moves one slot per second and stops at the target.
    set_slot(*line, std::max(target, line->slot - elapsed));
    if (line->slot < 1.0) {
      // Below slot 1 the text loses 1.0 of opacity per second.
      const double opacity = std::min(line->text->alpha() - elapsed, 1.0);
      line->text->set_alpha(opacity);
      if (opacity <= 0.0) {
        retire_text(*line);
        line = lines_.erase(line);
        // Skips the count, so the next line can take over the erased line's target in this same
        // pass.
        continue;
      }
      // The strip stays at full strength until the text is half faded, then follows at twice its
      // opacity: 0.25 asks for 0.5. The larger demand among the lines wins.
      fade_target = 2.0 * opacity > 1.0 ? 1.0 : std::max(fade_target, 2.0 * opacity);
    } else {
      fade_target = 1.0;
    }
    ++count;
    if (pinned_above) target += 1.0;
    ++line;
  }

  // Tested again because the loop may have erased the last line.
  if (lines_.empty()) {
    suicide();
    return;
  }
  double& opacity = bone.alpha;
  if (is_held) {
    // A held log disappears at the faster fade-in rate, in at most 0.2 s.
    if (opacity > 0.0) opacity = std::max(0.0, opacity - kFadeInPerSecond * elapsed);
  } else if (fade_target > opacity) {
    opacity = std::min(fade_target, opacity + kFadeInPerSecond * elapsed);
  } else if (opacity > fade_target) {
    opacity = std::max(fade_target, opacity - kFadeOutPerSecond * elapsed);
  }
}

void dynamic_log_t::prepare_content(const draw::bone_t& own, const draw::bone_t& parent) {
  // The end of the squeeze is noticed here, just before the vertices are built, so the strip
  // widens in the same frame.
  if (narrow_ && log_squeeze_token().expired()) set_narrow(false);
  const D3DXMATRIXA16* world = own.matrix ? own.matrix.get() : nullptr;
  for (int i = 0; i < 10; ++i) {
    D3DXVECTOR3 point(template_[i].x, template_[i].y, 0.0f);
    // Vertices with D3DFVF_XYZRHW bypass the device's transforms, so the matrix has to be applied
    // here.
    if (world != nullptr) D3DXVec3TransformCoord(&point, &point, world);
    screen_[i].x = snapped(point.x, kSnapX[i]);
    screen_[i].y = snapped(point.y, kSnapY[i]);
    screen_[i].z = 0.0f;
    screen_[i].rhw = 1.0f;
    // Scaled from the template's colour each time, so the fading does not build up over frames.
    screen_[i].diffuse = with_opacity(template_[i].diffuse, own.alpha);
  }
  has_children_t::prepare_content(own, parent);
}

void dynamic_log_t::draw_content(const draw::bone_t& own, const draw::bone_t& parent) {
  if (IDirect3DDevice9Ex* device = graphic::current_device()) {
    const graphic::fvf_guard_t format(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    const graphic::texture_guard_t texture;
    // Saved so that the blend state can be put back after the strip and its text are drawn.
    const graphic::raw_blend_ex_t saved = graphic::read_blend_ex();
    graphic::default_blend()->apply();
    // Eight triangles use all ten vertices. The text is drawn afterwards and so lies on top of the
    // strip.
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 8, screen_.data(), sizeof(widget::detail::coloured_vertex_t));
    has_children_t::draw_content(own, parent);
    saved.apply();
    return;
  }
  has_children_t::draw_content(own, parent);
}

}  // namespace velkor::Interface
