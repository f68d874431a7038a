/*
 * Draws a 3D model as if it were a flat picture at a screen point. The constructor loads the model
 * and starts an animation; the setters only store position, pitch, scale and alpha. The work
 * happens in pre_render, which asks placement for a world matrix from the current camera, passes
 * on what changed and calls Draw only then. A null model marks a failed load, and the methods that
 * use the model test for it.
 */
#include "interface/shape/model_shape.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/resources/mip_level_scope.h"
#include "model/extension/xfile_extend.h"
#include "model/field/field_map.h"
#include "model/field_setting.h"
#include "model/instance/model.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"
#include "scene/links/scene_links.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/text/error_text.h"

namespace velkor::Interface {

namespace {

constexpr int kModelResourceKind = 20;
constexpr float kModelScale = 0.75f;
constexpr float kDegree = 0.017453292f;
constexpr float kTopPitch = -35.0f;
constexpr float kPitchRange = 30.0f;
constexpr float kUnprojectDepth = 0.9f;
constexpr double kSecondPointDistance = 64.0;
// In float, as the screen's aspect comes: an exact 16:9 screen rounds to the same value.
constexpr float kWidestNarrowAspect = static_cast<float>(16.0 / 9.0);
constexpr float kQuarterTurn = 0.78539819f;

// The first of the animations the model has, each failure logged.
void start_standing_animation(CModel& model) {
  // A missing animation is turned into E_FAIL, so it is logged like one that could not be set. If
  // all three fail, no animation is started here.
  D3DObject* object = model.object;
  if (object == nullptr) return;
  for (const char* name : {"STAND", "MOVE", "STOP"}) {
    const int32_t index = object->FindAnimation(name);
    const HRESULT result = index < 0 ? E_FAIL : object->SetAnimation(index, 0.0);
    if (SUCCEEDED(result)) return;
    LogPrintf("%s: %s \"%s:%s\"", "D3DObject::SetAnimation", GetErrorText(static_cast<uint32_t>(result)),
              object->NameForLog(), name);
  }
}

// The identity world matrix makes the result a world-space point; depth 0 lies on the near plane
// and 1 on the far plane.
D3DXVECTOR3 unproject(const render::view_capture_t& view, float x, float y, float depth) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const D3DXVECTOR3 screen(x, y, depth);
  D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
  D3DXVec3Unproject(&point, &screen, &view.viewport, &view.projection, &view.view, &identity);
  return point;
}

}  // namespace

model_shape_t::model_shape_t(const actorinf_t& record, const char* path)
    : size(record.size_factor * kModelScale), plane_height_(std::numeric_limits<float>::quiet_NaN()) {
  D3DXMatrixIdentity(&world);
  if (path == nullptr || *path == '\0') return;  // a refused figure path
  // Stays in force until the constructor returns, so it has to be declared before Load.
  const MipLevelScope texture_load_mode(graphic::mipmap_enabled() ? 3 : 1);
  CFieldMap* map = CFieldMap::Create();
  if (map == nullptr) return;
  // The path buffers rotate, and the load makes paths of its own.
  const std::string full_path = GetResourcePathA(kModelResourceKind, path);
  const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(full_path.c_str());
  if (map->Load(full_path.c_str(), extend.get(), nullptr, nullptr, false, 0) == nullptr) {
    // Gives back the reference from Create; model stays null and the destructor has nothing to
    // release.
    map->Release();
    return;
  }
  model = map;
  start_standing_animation(*model->model);
}

model_shape_t::~model_shape_t() {
  if (model != nullptr) model->Release();
}

void model_shape_t::set_position(float new_x, float new_y) {
  x = new_x;
  y = new_y;
  const platform::win::RECT screen = scene_links::shell().content_rect();
  const float top = static_cast<float>(screen.top);
  const float bottom = static_cast<float>(screen.bottom);
  // A screen of zero height would divide by zero, so the factor falls back to 1. With top 0 and
  // bottom 720, y = 360 gives 0.5 * 30 - 35 = -20 degrees, about -0.349 radians.
  const float factor = bottom == top ? 1.0f : 1.0f / (bottom - top);
  pitch = ((y - top) * factor * kPitchRange + kTopPitch) * kDegree;
}

CModel* model_shape_t::figure_model() const { return model != nullptr ? model->model : nullptr; }

void model_shape_t::set_scale(float new_scale) { scale = new_scale; }

void model_shape_t::set_opacity(double new_opacity) { opacity = alpha_byte(new_opacity); }

bool model_shape_t::placement(const render::view_capture_t& view, D3DXMATRIX& out) {
  D3DXMATRIX camera;
  if (D3DXMatrixInverse(&camera, nullptr, &view.view) == nullptr) return false;
  // Without its translation the inverse view is only the camera's rotation; the position comes
  // from the unprojected point instead.
  camera._41 = camera._42 = camera._43 = 0.0f;

  const D3DXVECTOR3 point = unproject(view, x, y, kUnprojectDepth);
  const double ui_scale = graphic::content_scale();
  // The second point lies 64 layout units from the first, and the world distance between the two
  // sets the model's size. It is taken upwards on screens up to 16:9 and to the left on wider
  // ones.
  const float step = static_cast<float>(kSecondPointDistance * ui_scale);
  const bool narrow = field::screen_aspect() <= kWidestNarrowAspect;
  const float second_x = narrow ? x : x - step;
  const float second_y = narrow ? y - step : y;
  // A horizontal plane depends only on its height, so the stored one is reused while point.y is
  // the same. The starting NaN equals nothing, which makes the first call build the plane.
  if (point.y != plane_height_) {
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXPlaneFromPointNormal(&plane_, &point, &up);
    plane_height_ = point.y;
  }
  const D3DXVECTOR3 near_point = unproject(view, second_x, second_y, 0.0f);
  const D3DXVECTOR3 far_point = unproject(view, second_x, second_y, 1.0f);
  D3DXVECTOR3 second;
  // A sight line parallel to the plane has no intersection; the near point then stands in, so a
  // distance can still be worked out.
  if (D3DXPlaneIntersectLine(&second, &plane_, &near_point, &far_point) == nullptr) second = near_point;
  const D3DXVECTOR3 apart = point - second;
  const float distance = std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z);

  // The pixel step grew with ui_scale, and the division takes that out again; the scale
  // load_puppet sets already contains ui_scale.
  const float factor = static_cast<float>(scale * size * distance / ui_scale);
  D3DXMATRIX scaling, turn, tilt, translation;
  D3DXMatrixScaling(&scaling, factor, factor, factor);
  D3DXMatrixRotationY(&turn, kQuarterTurn);
  D3DXMatrixRotationX(&tilt, pitch);
  D3DXMatrixTranslation(&translation, point.x, point.y, point.z);
  // Row-vector order, applied from left to right: the tilt comes before the camera's rotation, so
  // the figure pitches about the camera's own x axis, and the translation comes last so that
  // nothing rotates it.
  out = scaling * turn * tilt * camera * translation;
  return true;
}

void model_shape_t::pre_render(const render::view_capture_t& view) {
  if (model == nullptr || model->model == nullptr) return;
  const graphic::world_matrix_guard_t keep_world;
  CModel& figure = *model->model;
  D3DXMATRIX placed;
  // If the view cannot be inverted, the last world matrix stays in use.
  if (placement(view, placed) && !(placed == world)) {
    world = placed;
    figure.SetTransform(world);
    dirty = true;
  }
  // Both values start at 255, so a figure that stays opaque never needs the walk over its meshes.
  if (opacity != applied_opacity) {
    applied_opacity = opacity;
    if (figure.object != nullptr && figure.object->rootFrame != nullptr) {
      std::uint32_t alpha = opacity;
      ForEachMeshContainer(figure.object, figure.object->rootFrame, SetAlphaVisitor, &alpha);
    }
    dirty = true;
  }
  if (!dirty) return;
  figure.Draw(nullptr, 0.0);
  dirty = false;
}

std::shared_ptr<model_shape_t> make_model_shape(core::has_3d_t* scene, const actorinf_t& record, const char* path) {
  auto shape = std::make_shared<model_shape_t>(record, path);
  // A shape without a model stays out of the container but is still returned, so the result is not
  // null.
  if (shape->model != nullptr && scene != nullptr && scene->renders != nullptr)
    scene->renders->insert(std::static_pointer_cast<render::node_t>(shape));
  return shape;
}

}  // namespace velkor::Interface
