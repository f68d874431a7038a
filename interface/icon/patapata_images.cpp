/*
 * Shows a list of pictures in turn and keeps them over an actor's head. advance runs a countdown,
 * and next_image swaps the single child image box when it ends. prepare_content projects points of
 * the actor to the screen, asks the derived class for scale and offset, and writes the bone its
 * children are prepared with. The id list stays sorted without repeats, which the binary searches
 * rely on.
 */
#include "interface/icon/patapata_images.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "device/graphics/drawing/graphic_settings.h"
#include "interface/actor/actor.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"
#include "scene3d/render_view.h"
#include "vlib/math/rounding.h"
#include "widget/image_box.h"

namespace velkor::Interface {
namespace {

constexpr float kIconCellSize = 5.0f;

// Both bounds are strict, so a point exactly on the near or far plane counts as outside.
bool depth_inside_view(float z) { return z > 0.0f && z < 1.0f; }

}  // namespace

std::vector<std::int32_t> sorted_image_ids(std::vector<std::int32_t> ids) {
  std::sort(ids.begin(), ids.end());
  // unique drops only neighbouring repeats, hence the sort first: 7, 3, 7 becomes 3, 7.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

patapata_images_t::patapata_images_t(std::weak_ptr<patapata_images_t> self, core::core_t* containers,
                                     std::weak_ptr<actor_t> actor, std::vector<std::int32_t> image_ids)
    : draw::has_children_t(0, 0.0f),
      enable_pre_shared_from_this(std::move(self)),
      actor(std::move(actor)),
      containers(containers),
      ids(sorted_image_ids(std::move(image_ids))) {}

patapata_images_t::~patapata_images_t() = default;

void patapata_images_t::next_image() {
  // An empty list leaves the shown picture and the countdown as they are.
  if (ids.empty()) return;
  const bool single = ids.size() == 1;
  if (single) {
    current = ids.front();
  } else {
    // The search works even when current has left the list: with 3, 7, 9 an old 5 leads to 7, and
    // 9 wraps to 3.
    const auto above = std::upper_bound(ids.begin(), ids.end(), current);
    current = above != ids.end() ? *above : ids.front();
  }
  show(std::make_shared<widget::image_box_t>(current, D3DXVECTOR2(0.0f, 0.0f), 1.0f, 1.0), single);
}

void patapata_images_t::show(std::shared_ptr<widget::image_box_t> shown, bool hold) {
  // The old box must leave the children while image still points to it; afterwards it could no
  // longer be found and would stay on screen.
  if (image) children.remove(image.get());
  image = std::move(shown);
  children.insert(image);
  // Infinity less any elapsed time is still infinity, so a held picture never runs out in advance.
  countdown = hold ? std::numeric_limits<double>::infinity() : period;
}

void patapata_images_t::replace_ids(const std::vector<std::int32_t>& new_ids) {
  ids = sorted_image_ids(new_ids);
  // A cycling picture starts at 0.5 and counts down, so a countdown above 1.0 can only be the
  // infinite one of a held picture.
  const bool holding = countdown > 1.0;
  // With 3, 7 replaced by 3, 9 while 7 shows, 9 appears at once; if 3 shows, it finishes its time.
  // A cycling list cut down to its current id also runs out first, and next_image then holds it.
  if (holding || !std::binary_search(ids.begin(), ids.end(), current)) {
    countdown = -1.0;
    next_image();
  }
}

void patapata_images_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  countdown -= state.elapsed;
  // The countdown restarts at the full period, so one long frame moves on by one picture, not
  // several.
  if (countdown <= 0.0) next_image();
}

void patapata_images_t::prepare_content(const draw::bone_t&, const draw::bone_t& parent) {
  // Once the actor is gone the bone keeps its last values, and the children are still prepared
  // below.
  if (const std::shared_ptr<actor_t> shown_actor = actor.lock()) {
    const puppet::implement_t* figure = shown_actor->puppet ? shown_actor->puppet->get() : nullptr;
    const D3DXVECTOR3 p = figure ? figure->position : shown_actor->display_point();
    const float h = shown_actor->height();
    const float raised = static_cast<float>(shown_actor->size_cells - 1) * kIconCellSize;
    // The ground point, the head, and two points one cell width apart whose screen distance gives
    // the unit's apparent width. The pair is raised 5 units per cell beyond the first, so size 3
    // puts it at 10.
    const D3DXVECTOR3 points[4] = {p, p + D3DXVECTOR3(0.0f, h, 0.0f), p + D3DXVECTOR3(0.0f, raised, 0.0f),
                                   p + D3DXVECTOR3(kIconCellSize, raised, 0.0f)};
    D3DXVECTOR3 screen[4];
    D3DXVec3ProjectArray(screen, sizeof(D3DXVECTOR3), points, sizeof(D3DXVECTOR3), &render::current_view.viewport,
                         nullptr, nullptr, &render::current_view.transform, 4);
    // Outside the view only the alpha changes; the matrix and the cached values stay for the
    // unit's return.
    if (!depth_inside_view(screen[1].z)) {
      bone.alpha = 0.0;
    } else {
      // The head's depth orders the icon, and the order is set again only when it really differs.
      if (draw::node_t::priority != key || depth != screen[1].z) set_order(key, screen[1].z);
      const float s = icon_scale(std::fabs(screen[3].x - screen[2].x));
      const std::int32_t x = truncate_to_int32(round_half_even(screen[0].x));
      const std::int32_t y = truncate_to_int32(round_half_even(screen[0].y));
      // Comparing whole pixels spares a new matrix while the figure moves by less than a pixel.
      if (x != last_x || y != last_y || s != last_scale || h != last_height) {
        last_x = x;
        last_y = y;
        last_scale = s;
        last_height = h;
        const std::array<float, 2> offset = icon_offset(s, h);
        const platform::win::RECT content = scene_links::shell().content_rect();
        const double screen_scale = graphic::content_scale();
        auto matrix = std::make_shared<D3DXMATRIXA16>();
        D3DXMatrixScaling(matrix.get(), s, s, 1.0f);
        D3DXMATRIX translation;
        // Scaling comes first, so the offset is not scaled again. Pixel 500 with the content's
        // left edge at 100 and a screen scale of 2 gives 200 plus the offset.
        D3DXMatrixTranslation(&translation, static_cast<float>((x - content.left) / screen_scale) + offset[0],
                              static_cast<float>((y - content.top) / screen_scale) + offset[1], 0.0f);
        D3DXMatrixMultiply(matrix.get(), matrix.get(), &translation);
        bone.matrix = std::move(matrix);
      }
      // Set outside the check above, as a figure can fade without moving.
      bone.alpha = figure ? figure->opacity : 1.0;
    }
  }
  const draw::bone_t own(parent, bone);
  children.prepare_all(own);
}

void enter_containers(core::core_t& core, const std::shared_ptr<patapata_images_t>& node) {
  // Each cast picks the base its container works with; the node has both.
  core.draws->insert(std::static_pointer_cast<draw::has_children_t>(node));
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(node));
}

}  // namespace velkor::Interface
