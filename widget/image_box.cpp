/*
 * Cuts pictures out of shared textures and draws each as a four-point fan. set_image loads the
 * texture and works out the quad around the anchor and the texture coordinates; place_corners
 * scales and moves that quad to the widget's position; draw_image maps the corners through the
 * context. Raising geometry_revision makes the next prepare place the corners again. The gauge
 * then trims corners and texture coordinates together to its fill.
 */
#include "widget/image_box.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "vlib/records/info_lookups.h"
#include "widget/image_source.h"
#include "widget/solid_box.h"

namespace velkor::widget {

namespace {

// Boxes of one picture share its texture object, as the textures under them are shared by name
// anyway: a number that changes makes new boxes of pictures already on the screen. The key is
// the path looked up anew for every box, so a picture whose file changes is found as before.
std::shared_ptr<graphic::file_texture_t> texture_for(const imageinf_t& record) {
  struct known_t {
    std::string path;
    std::weak_ptr<graphic::file_texture_t> texture;
  };
  // One list per thread, so no lock is needed. The weak pointers leave a texture's life to the
  // boxes that show it.
  thread_local std::vector<known_t> known;
  const std::string_view path = image_resource_path(record);
  known_t* unused = nullptr;
  for (known_t& entry : known) {
    std::shared_ptr<graphic::file_texture_t> texture = entry.texture.lock();
    if (!texture) {
      // The first expired slot is kept for reuse, but the search goes on, since a live match may
      // come later. The list grows only when no slot has expired.
      if (unused == nullptr) unused = &entry;
    } else if (entry.path == path) {
      return texture;
    }
  }
  auto texture = std::make_shared<graphic::file_texture_t>(std::string(path), 1);
  if (unused == nullptr) unused = &known.emplace_back();
  unused->path = path;
  unused->texture = texture;
  return texture;
}

}  // namespace

namespace detail {

image_box_t<void>::image_box_t() : cached_geometry_(geometry_revision - 1) {
  for (textured_vertex_t& vertex : vertices_) vertex = {0, 0, 0, 1.0f, 0xFFFFFFFF, 0, 0};
}

void image_box_t<void>::set_image(const imageinf_t* record) {
  texture_.reset();
  if (record != nullptr) texture_ = texture_for(*record);
  ++geometry_revision;
  corners_ = {};
  quad_ = rect_t{};
  for (textured_vertex_t& vertex : vertices_) vertex.u = vertex.v = 0.0f;
  if (record == nullptr) {
    image_changed();
    return;
  }
  texture_->prepare();
  const D3DTexture* loaded = texture_->ready() ? texture_->get() : nullptr;
  float left = record->left;
  float top = record->top;
  float right = record->right;
  float bottom = record->bottom;
  // A NaN right or bottom means the image's own far edge: left 16 in an image 64 wide gives a
  // width of 48. Without a loaded texture that edge is 0.
  if (std::isnan(right)) right = loaded != nullptr ? static_cast<float>(loaded->imageWidth) : 0.0f;
  if (std::isnan(bottom)) bottom = loaded != nullptr ? static_cast<float>(loaded->imageHeight) : 0.0f;
  const float width = right - left;
  const float height = bottom - top;
  // A NaN anchor centres the picture on the position: width 48 gives a quad from -24 to 24.
  const float anchor_x = std::isnan(record->anchor_x) ? -width / 2 : record->anchor_x;
  const float anchor_y = std::isnan(record->anchor_y) ? -height / 2 : record->anchor_y;
  quad_ = rect_t{anchor_x, anchor_y, anchor_x + width, anchor_y + height};
  if (loaded != nullptr && loaded->texWidth != 0 && loaded->texHeight != 0) {
    // Coordinates are fractions of the texture surface, whose size is kept apart from the image's:
    // pixels 16 to 48 on a surface 128 wide become 0.125 to 0.375.
    const float surface_width = static_cast<float>(loaded->texWidth);
    const float surface_height = static_cast<float>(loaded->texHeight);
    const float lu = left / surface_width;
    const float ru = right / surface_width;
    const float tv = top / surface_height;
    const float bv = bottom / surface_height;
    vertices_[0].u = lu, vertices_[0].v = tv;
    vertices_[1].u = ru, vertices_[1].v = tv;
    vertices_[2].u = ru, vertices_[2].v = bv;
    vertices_[3].u = lu, vertices_[3].v = bv;
  }
  // Comes last, because the gauge copies the finished texture coordinates here.
  image_changed();
}

void image_box_t<void>::place_corners(const D3DXVECTOR2& position, const D3DXVECTOR2& scale) {
  // Scaling happens around the anchor, before the move: a quad from -24 to 24 at scale 2 and
  // position 100 spans 52 to 148.
  rect_ = rect_t{quad_.left * scale.x + position.x, quad_.top * scale.y + position.y,
                 quad_.right * scale.x + position.x, quad_.bottom * scale.y + position.y};
  corners_ = {D3DXVECTOR3(rect_.left, rect_.top, 0.0f), D3DXVECTOR3(rect_.right, rect_.top, 0.0f),
              D3DXVECTOR3(rect_.right, rect_.bottom, 0.0f),
              D3DXVECTOR3(rect_.left, rect_.bottom, 0.0f)};
}

void image_box_t<void>::draw_image(const draw::bone_t& context, D3DCOLOR colour, bool snap) {
  float xy[8];
  place_points(corners_.data(), 4, context, snap, xy);
  for (int i = 0; i < 4; ++i) {
    vertices_[i].x = xy[2 * i];
    vertices_[i].y = xy[2 * i + 1];
    vertices_[i].z = 0.0f;
    vertices_[i].rhw = 1.0f;
    vertices_[i].diffuse = colour;
  }
  graphic::texture_handle_t texture = texture_;
  draw_textured_fan(vertices_.data(), 4, texture);
}

}  // namespace detail

image_box_t::image_box_t(int32_t image_id, const D3DXVECTOR2& position, float scale, double alpha)
    : image_box_t(find_imageinf(image_id), position, scale, alpha) {}

image_box_t::image_box_t(const imageinf_t* record, const D3DXVECTOR2& position, float scale,
                         double alpha) {
  position_ = position;
  scale_ = D3DXVECTOR2(scale, scale);
  alpha_ = alpha;
  round_ = true;
  set_image(record);
}

void image_box_t::prepare(const draw::bone_t&) {
  if (cached_geometry_ == geometry_revision) return;
  place_corners(position_, scale_);
  cached_geometry_ = geometry_revision;
}

image_gauge_t::image_gauge_t(int32_t image_id, directional_t dir, const D3DXVECTOR2& position,
                             float scale, double alpha)
    : cached_value_(value_revision - 1) {
  dir_ = dir;
  position_ = position;
  scale_ = D3DXVECTOR2(scale, scale);
  alpha_ = alpha;
  round_ = true;
  // Called from the gauge's own constructor body, so image_changed already reaches the gauge's
  // override.
  set_image(find_imageinf(image_id));
}

// prepare overwrites the vertices with trimmed coordinates, so each trim has to start from this
// copy; otherwise a second change of value would trim what was already trimmed.
void image_gauge_t::image_changed() {
  full_uv_[0] = vertices_[0].u;
  full_uv_[1] = vertices_[0].v;
  full_uv_[2] = vertices_[2].u;
  full_uv_[3] = vertices_[2].v;
}

void image_gauge_t::prepare(const draw::bone_t&) {
  if (cached_geometry_ != geometry_revision) {
    place_corners(position_, scale_);
    cached_geometry_ = geometry_revision;
    // place_corners has put back the whole picture's corners, so the trim below must run even if
    // the value is unchanged.
    cached_value_ = value_revision - 1;
  }
  if (cached_value_ == value_revision) return;
  cached_value_ = value_revision;
  const rect_t& r = rect_;
  float lu = full_uv_[0], tv = full_uv_[1], ru = full_uv_[2], bv = full_uv_[3];
  const double f = fill_fraction(value_, minimum_, maximum_);
  rect_t part = r;
  // NaN also lands here: the quad shrinks to its top left corner. A fraction of 1 or more keeps
  // the whole picture.
  if (!(f > 0.0)) {
    part = rect_t{r.left, r.top, r.left, r.top};
    ru = lu;
    bv = tv;
  } else if (f < 1.0) {
    part = gauge_part(r, dir_, f);
    // The texture is cut by the same fraction as the rectangle, so the picture is uncovered rather
    // than squeezed. For up, v from 0.2 to 0.6 at 0.25 gives a top of 0.5, the bottom quarter.
    switch (dir_) {
      case directional_t::up: tv = static_cast<float>(bv + (tv - bv) * f); break;
      case directional_t::right: ru = static_cast<float>(lu + (ru - lu) * f); break;
      case directional_t::down: bv = static_cast<float>(tv + (bv - tv) * f); break;
      case directional_t::left: lu = static_cast<float>(ru + (lu - ru) * f); break;
    }
  }
  corners_ = {D3DXVECTOR3(part.left, part.top, 0.0f), D3DXVECTOR3(part.right, part.top, 0.0f),
              D3DXVECTOR3(part.right, part.bottom, 0.0f), D3DXVECTOR3(part.left, part.bottom, 0.0f)};
  vertices_[0].u = lu, vertices_[0].v = tv;
  vertices_[1].u = ru, vertices_[1].v = tv;
  vertices_[2].u = ru, vertices_[2].v = bv;
  vertices_[3].u = lu, vertices_[3].v = bv;
}

}  // namespace velkor::widget
