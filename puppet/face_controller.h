#pragma once
// A model puppet's faces: the textures one material of its model takes per face number, the
// battle view's face requests (the newest still held wins) and the face animations.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "puppet/implement.h"
#include "puppet/motion/motion_face.h"
#include "vlib/text/basic_string.h"

class D3DObject;
class D3DTexture;

namespace velkor::puppet {

using face_id = std::int32_t;

class implement_t::face_controller_t final : public motion_face_t {
 public:
  using texture_t = std::shared_ptr<D3DTexture>;
  // Full image path → texture, none when it fails.
  using image_loader_t = std::function<texture_t(const std::string& path)>;

  struct frame_t {
    double duration = 0.0;
    texture_t texture;
  };
  struct face_t {
    std::uint8_t kind = 0;  // 0: still (texture may be none), 1: animation
    texture_t texture;
    std::vector<frame_t> frames;
  };

  face_controller_t(velkor::string_t image_folder, const face_table_t& table, D3DObject* model,
                    image_loader_t loader = load_image);
  ~face_controller_t() override;
  face_controller_t(const face_controller_t&) = delete;
  face_controller_t& operator=(const face_controller_t&) = delete;

  // The face stays requested while the caller holds the handle.
  std::shared_ptr<face_id> push_face(face_id face);
  void refresh();
  void apply_texture(const texture_t& texture);
  // Shared references that keep every face texture alive.
  void collect_textures(std::vector<std::shared_ptr<void>>& list) const;

  std::int32_t motion_face() const override { return motion_face_; }
  bool face_hold() const override { return face_hold_ != 0; }
  void set_motion_face(std::int32_t face, bool hold) override;
  void step(double dt) override;

  // Without the material the controller has no use and its maker discards it.
  bool has_material() const { return material_ != -1; }
  std::int32_t current_face() const { return current_face_; }
  const texture_t& applied_texture() const { return applied_; }
  const texture_t& base_texture() const { return base_; }
  const std::vector<face_t>& faces() const { return faces_; }
  std::int32_t frame_index() const { return frame_index_; }
  double frame_timer() const { return frame_timer_; }

  // Loads under the image resources with the mip levels the "MipMap" setting asks for.
  static texture_t load_image(const std::string& path);

 private:
  texture_t load_face_image(const velkor::string_t& name) const;
  face_t build_animation(const face_animation_t& animation) const;
  face_id selected_face();

  velkor::string_t image_folder_;
  image_loader_t loader_;
  std::vector<face_t> faces_;
  D3DObject* model_ = nullptr;
  std::int32_t material_ = -1;
  texture_t base_;
  std::int32_t motion_face_ = -1;
  std::uint8_t face_hold_ = 0;
  std::deque<std::weak_ptr<face_id>> requests_;
  std::int32_t current_face_ = -1;
  texture_t applied_;
  const face_t* running_ = nullptr;
  std::int32_t frame_index_ = 0;
  double frame_timer_ = 0.0;
};

}  // namespace velkor::puppet
