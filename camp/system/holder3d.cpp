/*
 * Makes the camp's 3D layer on demand and draws it. The io creates the holder once it has a core
 * and adds it to the core's draw list; the constructor then has the background quad and the camera
 * ready before the first draw. Each draw goes through the layers, and only the back one does
 * anything: first the picture, then the figures.
 */
#include "camp/system/holder3d.h"

#include <limits>

#include "battle_records/bt_config.h"
#include "camp/draw/device_state_guards.h"
#include "camp/facility/facilitator.h"
#include "camp/system/camp_system.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field_setting.h"
#include "scene/links/scene_links.h"
#include "vlib/files/resource_names.h"

namespace velkor::camp {
namespace {

constexpr int32_t kFovConfig = 78;
constexpr int32_t kCameraAngleConfig = 79;
constexpr int32_t kCameraDistanceConfig = 80;
// 0.4363323 is 25 degrees in radians and 0.6981317 is 40 degrees.
constexpr double kDefaultFov = 0.4363323;
constexpr double kDefaultCameraAngle = 0.6981317;
constexpr double kDefaultCameraDistance = 70.0;
constexpr float kNear = 1.0f;
constexpr float kFar = 2000.0f;
constexpr int kPictureKind = 17;  // bmp\ name .png, else .jpg

}  // namespace

camp_io_t::holder3d_t::holder3d_t(core::core_t& core, facilitator_t* facility)
    : draw::node_t(kDrawOrder, 1.0f), has_3d_t(&core) {
  attach_to_core();
  load_background(facility);
  place_camera();
  // The smallest positive time: the settings take effect without moving anything.
  state->update(std::numeric_limits<double>::min());
}

// Each early return leaves picture_ empty, and draw_background then draws nothing. A null facility
// also ends here, since the cast of null gives null.
void camp_io_t::holder3d_t::load_background(facilitator_t* facility) {
  auto* named = dynamic_cast<has_bg_name_t*>(facility);
  if (named == nullptr || named->bg_name.empty()) return;
  const char* path = GetResourcePathA(kPictureKind, named->bg_name.c_str());
  if (path == nullptr) return;
  auto picture = std::make_shared<graphic::file_texture_t>(path, 1);
  D3DTexture* texture = picture->get();
  // The texture sizes are divisors below, so zero must not get past this line.
  if (texture == nullptr || texture->texWidth == 0 || texture->texHeight == 0) return;
  // Stored only after the checks, so a set picture_ means that quad_ is filled in too.
  picture_ = std::move(picture);
  const auto [width, height] = scene_links::shell().back_buffer_size();
  // Direct3D 9 puts pixel centres on whole coordinates, so the quad is shifted by half a pixel to
  // line texels up with pixels. A width of 1280 runs from -0.5 to 1279.5.
  const float right = static_cast<float>(width) - 0.5f;
  const float bottom = static_cast<float>(height) - 0.5f;
  // The texture can be larger than its image, so only the image's share is mapped: 1280 of 2048
  // texels gives u = 0.625.
  const float u = static_cast<float>(texture->imageWidth) / static_cast<float>(texture->texWidth);
  const float v = static_cast<float>(texture->imageHeight) / static_cast<float>(texture->texHeight);
  quad_[0] = {-0.5f, -0.5f, 0.0f, 1.0f, 0xffffffffu, 0.0f, 0.0f};
  quad_[1] = {right, -0.5f, 0.0f, 1.0f, 0xffffffffu, u, 0.0f};
  quad_[2] = {right, bottom, 0.0f, 1.0f, 0xffffffffu, u, v};
  quad_[3] = {-0.5f, bottom, 0.0f, 1.0f, 0xffffffffu, 0.0f, v};
}

void camp_io_t::holder3d_t::place_camera() {
  auto perspective = std::make_shared<_FLDPERS>();
  perspective->fov = static_cast<float>(get_config_real(kFovConfig, kDefaultFov));
  perspective->aspect = field::screen_aspect();
  perspective->near = kNear;
  perspective->far = kFar;
  state->set_perspective(std::move(perspective), _FLDPERS{1.0f, 1.0f, 1.0f, 1.0f});
  auto camera = std::make_shared<graphic::raw_camera_t>();
  camera->pitch = static_cast<float>(get_config_real(kCameraAngleConfig, kDefaultCameraAngle));
  camera->distance = static_cast<float>(get_config_real(kCameraDistanceConfig, kDefaultCameraDistance));
  graphic::raw_camera_t snap;
  snap.targetX = snap.targetY = snap.targetZ = snap.yaw = snap.pitch = snap.distance = 1.0f;
  state->set_camera(std::move(camera), snap);
}

void camp_io_t::holder3d_t::draw(const draw::bone_t&) {
  render([] {}, [this](LAYER layer) { draw_layer(layer); });
  if (IDirect3DDevice9Ex* device = graphic::current_device()) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // A world matrix set while the layers were drawn must not carry over to what is drawn next.
    device->SetTransform(D3DTS_WORLD, &identity);
  }
}

void camp_io_t::holder3d_t::draw_layer(int layer) {
  if (layer != LAYER_BACK) return;
  // The order matters: the picture covers the window and would paint over figures drawn before it.
  draw_background(layer);
  // The camp has no field, whose renderer would draw the figures' models.
  draw_figures();
}

void camp_io_t::holder3d_t::draw_background(int layer) {
  if (layer != LAYER_BACK || !picture_) return;
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return;
  // A backdrop: at depth 0 it would hide every figure and effect drawn after it.
  graphic::render_state_guard_t z_test(D3DRS_ZENABLE, 0);
  graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 0);
  image_texture_guard_t texture(picture_.get());
  graphic::fvf_guard_t format(kVertexFormat);
  // The four corners run clockwise from the top left, so the fan's triangles are 0-1-2 and 0-2-3.
  // kVertexFormat is 0x004 (position with rhw) + 0x040 (diffuse) + 0x100 (one texture coordinate)
  // and must change together with vertex_t.
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad_, sizeof(vertex_t));
}

core::has_3d_t* camp_io_t::get_has_3d() {
  // Without a core nothing is made and the result is null; a later call can still succeed.
  if (!holder3d_ && core_ != nullptr) {
    holder3d_ = std::make_shared<holder3d_t>(*core_, core_->facility());
    core_->draws->insert(std::static_pointer_cast<draw::node_t>(holder3d_));
  }
  return holder3d_.get();
}

}  // namespace velkor::camp
