/*
 * Swaps the texture of one material in a model as faces are asked for. The constructor finds the
 * material and loads the table's faces; push_face and set_motion_face then change what is wanted
 * and call refresh, which selects a face and shows it through apply_texture. A running animation
 * is moved on by step. Requests are held weakly, so dropping a handle withdraws the face, which
 * takes effect at the next refresh.
 */
#include "puppet/face_controller.h"

#include <utility>

#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/mip_level_scope.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"
#include "vlib/files/resource_names.h"

namespace velkor::puppet {

namespace {

constexpr int kModelResourceKind = 20;
constexpr face_id kDefaultFace = 5;

// Takes over the caller's reference. Null is returned as an empty pointer, since a shared pointer
// made from null with a deleter would still call it.
implement_t::face_controller_t::texture_t hold(D3DTexture* texture) {
  if (texture == nullptr) return nullptr;
  return {texture, [](D3DTexture* held) { held->Release(); }};
}

// The material visitor answers per container; the first container holding the name decides.
int find_first_material(void* context, D3DXFRAME* frame, D3DMesh* mesh, void* parameter) {
  FindMaterialVisitor(context, frame, mesh, parameter);
  return *static_cast<FindMaterialParameter*>(parameter)->index == -1 ? 1 : 0;
}

// The dot must come after the last separator: "a.b\c" has no extension, "a\b.c" has one.
bool has_extension(const std::string& path) {
  const std::size_t name_start = path.find_last_of("\\/");
  const std::size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (name_start == std::string::npos || dot > name_start);
}

}  // namespace

implement_t::face_controller_t::face_controller_t(velkor::string_t image_folder, const face_table_t& table,
                                                  D3DObject* model, image_loader_t loader)
    : image_folder_(std::move(image_folder)), loader_(std::move(loader)) {
  if (model != nullptr) {
    std::int32_t index = -1;
    FindMaterialParameter find{&index, nullptr, table.material.c_str()};
    ForEachMeshContainer(nullptr, model->rootFrame, find_first_material, &find);
    material_ = index;
  }
  // Without the material model_ stays null and no image is loaded, so the destructor has no model
  // to release.
  if (material_ == -1) return;
  model_ = model;
  model_->AddRef();
  D3DTexture* current = nullptr;
  GetTextureParameter get{static_cast<std::uint32_t>(material_), &current};
  ForEachMeshContainer(nullptr, model_->rootFrame, GetTextureVisitor, &get);
  // The texture found on the model is the fallback that refresh returns to and that animations
  // show for missing images.
  base_ = hold(current);
  applied_ = base_;

  faces_.reserve(table.slots.size());
  for (const face_table_t::slot_t& slot : table.slots) {
    // A slot with neither image nor animation still adds an empty face, because the position in
    // faces_ is the face number.
    face_t face;
    if (const auto* image = std::get_if<velkor::string_t>(&slot)) {
      face.texture = load_face_image(*image);
    } else if (const auto* animation = std::get_if<std::unique_ptr<face_animation_t>>(&slot); animation && *animation) {
      face = build_animation(**animation);
    }
    faces_.push_back(std::move(face));
  }
  refresh();
}

implement_t::face_controller_t::~face_controller_t() {
  // running_ points into faces_, so it is cleared before the list.
  running_ = nullptr;
  faces_.clear();
  applied_.reset();
  base_.reset();
  if (model_ != nullptr) model_->Release();
}

implement_t::face_controller_t::texture_t implement_t::face_controller_t::load_image(const std::string& path) {
  MipLevelScope mip_levels(graphic::mipmap_enabled() ? 3 : 1);
  D3DTexture* texture = nullptr;
  LoadTexture(GetResourcePathA(kModelResourceKind, path.c_str()), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
              &texture);
  return hold(texture);
}

implement_t::face_controller_t::texture_t implement_t::face_controller_t::load_face_image(
    const velkor::string_t& name) const {
  // A model at the top of the model folder has no folder to name.
  std::string path = image_folder_.empty() ? name.to_std_string()
                                           : image_folder_.to_std_string() + "\\" + name.to_std_string();
  if (!has_extension(path)) path += ".png";
  return loader_ ? loader_(path) : nullptr;
}

// Neighbouring frames with the same texture become one: A for 0.1, A for 0.2 and B for 0.3 give A
// for 0.3 and B for 0.3. If only one frame is left the face is a still, and if none is left it is
// empty, which shows the base texture.
implement_t::face_controller_t::face_t implement_t::face_controller_t::build_animation(
    const face_animation_t& animation) const {
  std::vector<texture_t> images;
  images.reserve(animation.images.size());
  for (const velkor::string_t& name : animation.images) images.push_back(load_face_image(name));
  std::vector<frame_t> frames;
  for (const face_frame_t& frame : animation.frames) {
    // Written as a negation so that a NaN duration is dropped too.
    if (!(frame.duration > 0.0)) continue;
    texture_t texture = base_;
    if (frame.image >= 0 && static_cast<std::size_t>(frame.image) < images.size() && images[frame.image]) {
      texture = images[frame.image];
    }
    if (!frames.empty() && frames.back().texture == texture) {
      frames.back().duration += frame.duration;
    } else {
      frames.push_back({frame.duration, std::move(texture)});
    }
  }
  face_t face;
  if (frames.size() >= 2) {
    face.kind = 1;
    face.frames = std::move(frames);
  } else if (frames.size() == 1) {
    face.texture = frames.front().texture;
  }
  return face;
}

// Asking again for the newest face returns the same handle, so the face stays requested until both
// callers let go.
std::shared_ptr<face_id> implement_t::face_controller_t::push_face(face_id face) {
  if (!requests_.empty()) {
    if (std::shared_ptr<face_id> newest = requests_.front().lock(); newest && *newest == face) return newest;
  }
  auto handle = std::make_shared<face_id>(face);
  requests_.push_front(handle);
  refresh();
  return handle;
}

// While the hold is set, the motion's face beats the requests. Expired requests are removed from
// the two ends only; one in the middle waits until it reaches an end. A newest request of -1 gives
// way to the motion's face, not to older requests.
face_id implement_t::face_controller_t::selected_face() {
  if (face_hold_ != 0) return motion_face_;
  while (!requests_.empty() && requests_.back().expired()) requests_.pop_back();
  while (!requests_.empty() && requests_.front().expired()) requests_.pop_front();
  if (requests_.empty()) return motion_face_;
  const face_id requested = *requests_.front().lock();
  return requested == -1 ? motion_face_ : requested;
}

void implement_t::face_controller_t::refresh() {
  face_id face = selected_face();
  if (face == -1) face = kDefaultFace;
  // Leaving here when the face is unchanged keeps a running animation from starting over.
  if (face == current_face_) return;
  current_face_ = face;
  running_ = nullptr;
  const face_t* entry = face >= 0 && static_cast<std::size_t>(face) < faces_.size() ? &faces_[face] : nullptr;
  if (entry != nullptr && entry->kind == 0 && entry->texture) {
    apply_texture(entry->texture);
  } else if (entry != nullptr && entry->kind == 1 && !entry->frames.empty()) {
    running_ = entry;
    frame_index_ = 0;
    frame_timer_ = entry->frames.front().duration;
    apply_texture(entry->frames.front().texture);
  } else if (applied_ != base_) {
    apply_texture(base_);
  }
}

void implement_t::face_controller_t::apply_texture(const texture_t& texture) {
  if (texture == applied_ || material_ == -1) return;
  SetTextureParameter set{static_cast<std::uint32_t>(material_), texture.get()};
  // The texture is recorded as applied only when the walk returns nonzero; otherwise a later call
  // tries again.
  if (ForEachMeshContainer(nullptr, model_->rootFrame, SetTextureVisitor, &set) != 0) applied_ = texture;
}

void implement_t::face_controller_t::set_motion_face(std::int32_t face, bool hold) {
  motion_face_ = face;
  face_hold_ = hold ? 1 : 0;
  refresh();
}

void implement_t::face_controller_t::step(double dt) {
  if (running_ == nullptr) return;
  // Only the newest request matters here, as the end of an older one cannot change the selection.
  if (!requests_.empty() && requests_.front().expired()) {
    refresh();
    if (running_ == nullptr) return;
  }
  if (!(dt > 0.0)) return;
  frame_timer_ -= dt;
  if (frame_timer_ > 0.0) return;
  const std::vector<frame_t>& frames = running_->frames;
  // A step moves on by one frame at most, however long dt is, and wraps to 0 after the last.
  frame_index_ = static_cast<std::size_t>(frame_index_ + 1) < frames.size() ? frame_index_ + 1 : 0;
  // Adding carries the overrun over: 0.1 left and a step of 0.13 give -0.03, so a next frame of
  // 0.2 has 0.17 left. If the overrun exceeds that frame, the timer becomes 0 and the next step
  // moves on.
  frame_timer_ += frames[frame_index_].duration;
  if (!(frame_timer_ > 0.0)) frame_timer_ = 0.0;
  apply_texture(frames[frame_index_].texture);
}

void implement_t::face_controller_t::collect_textures(std::vector<std::shared_ptr<void>>& list) const {
  for (const face_t& face : faces_) {
    if (face.texture) list.push_back(face.texture);
    for (const frame_t& frame : face.frames) {
      if (frame.texture) list.push_back(frame.texture);
    }
  }
}

}  // namespace velkor::puppet
