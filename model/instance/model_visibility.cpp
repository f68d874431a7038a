// Culling a model by the sphere around its object: against the near and far planes, the fog's
// end and the sides of the screen. A frame's passes cull the same models against the same few
// views again and again, so each model keeps its answers per view while its placement holds, and
// a pass walk reads the view from the device once rather than for every model it offers, and
// again after a callback only when the device counted a change of the view since.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "device/graphics/application/d3d_application.h"
#include "model/instance/model.h"
#include "model/instance/model_culling.h"
#include "model/instance/model_info.h"
#include "model/instance/model_pass.h"
#include "model/object/d3d_object.h"
#include "platform/gfx/device/change_counts.h"

namespace {

using model_culling::heldView;
using model_culling::HeldView;
using model_culling::SamePlacement;
using model_culling::SlotOf;

// Everything the culling reads besides the model. Compared bit for bit, so kept free of padding.
struct CullView {
  D3DXMATRIX view;
  D3DXMATRIX projection;
  D3DVIEWPORT9 viewport;
  float zNear;
  float zFar;
  uint32_t fog;
  uint32_t fogEnd;  // 0 while fog is off
  float lookY;
  uint32_t width;
  uint32_t height;

  bool operator==(const CullView& other) const { return std::memcmp(this, &other, sizeof(CullView)) == 0; }
};
static_assert(sizeof(CullView) == 2 * sizeof(D3DXMATRIX) + sizeof(D3DVIEWPORT9) + 7 * 4);

CullView ReadCullView(const D3DApplication& app) {
  CullView view;
  std::memset(&view, 0, sizeof view);
  IDirect3DDevice9Ex* device = app.device.get();
  device->GetTransform(D3DTS_VIEW, &view.view);
  device->GetTransform(D3DTS_PROJECTION, &view.projection);
  device->GetViewport(&view.viewport);
  view.zNear = app.zNear;
  view.zFar = app.zFar;
  device->GetRenderState(D3DRS_FOGENABLE, &view.fog);
  if (view.fog) device->GetRenderState(D3DRS_FOGEND, &view.fogEnd);
  view.lookY = app.lookDir.y;
  view.width = app.present.BackBufferWidth;
  view.height = app.present.BackBufferHeight;
  return view;
}

// The views culled against lately, each under a stamp of its own that models keep their answers by.
// Stamps are given in turn and a new view takes the slot its stamp's remainder names, so the
// views kept are always the last few stamped.
struct RecentViews {
  CullView views[SModelPassCache::kViews];
  uint64_t stamps[SModelPassCache::kViews] = {};
  uint64_t lastStamp = 0;
  int last = 0;

  // Leaves `last` at the view's slot.
  uint64_t StampOf(const CullView& view) {
    if (stamps[last] != 0 && views[last] == view) return stamps[last];
    for (int i = 0; i < SModelPassCache::kViews; ++i) {
      if (stamps[i] != 0 && views[i] == view) return stamps[last = i];
    }
    const uint64_t stamp = ++lastStamp;
    last = model_culling::SlotOf(stamp);
    views[last] = view;
    return stamps[last] = stamp;
  }
};

// Plain statics rather than function-local ones: the check for every model offered to a pass
// reads them, and should not test an initialisation guard each time.
RecentViews recentViews;

bool SphereInView(const D3DXMATRIX& toView, const SModelInfo& info, const CullView& view) {
  D3DXVECTOR3 c;
  D3DXVec3TransformCoord(&c, &info.sphereCentre, &toView);
  const float r = info.sphereRadius;
  const float zNear = view.zNear;
  const float zFar = view.zFar;
  if (zNear > c.z + r || c.z - r > zFar) return false;
  float fogEnd;
  std::memcpy(&fogEnd, &view.fogEnd, sizeof fogEnd);
  if (view.fog && fogEnd < c.z - r) return false;

  const float e = std::fabs(view.lookY) * 0.5f + 1.0f;
  const D3DXVECTOR3 edge(r * e, -r * e, std::max(zNear, std::min(zFar, c.z - r)));
  const D3DXVECTOR3 centre(c.x, c.y, std::max(zNear, std::min(zFar, c.z)));
  D3DXVECTOR3 a, p;
  D3DXVec3Project(&a, &edge, &view.viewport, &view.projection, nullptr, nullptr);
  D3DXVec3Project(&p, &centre, &view.viewport, &view.projection, nullptr, nullptr);
  const float width = static_cast<float>(view.width);
  const float height = static_cast<float>(view.height);
  return -a.x < p.x && p.x < width + a.x && -a.y < p.y && p.y < height + a.y;
}

// What the last reading of the view found besides the device's own state (the application's
// copies, which change without the device), and the device's count of view changes then.
struct LastReading {
  uint64_t viewChanges = 0;  // 0: none yet
  const IDirect3DDevice9Ex* device = nullptr;
  float zNear = 0.0f;
  float zFar = 0.0f;
  float lookY = 0.0f;
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t stamp = 0;

  bool Holds(const D3DApplication& app) const {
    return viewChanges == platform::gfx::ViewChanges() && device == app.device.get() &&
           std::memcmp(&zNear, &app.zNear, sizeof zNear) == 0 && std::memcmp(&zFar, &app.zFar, sizeof zFar) == 0 &&
           std::memcmp(&lookY, &app.lookDir.y, sizeof lookY) == 0 && width == app.present.BackBufferWidth &&
           height == app.present.BackBufferHeight && recentViews.stamps[SlotOf(stamp)] == stamp;
  }
};
LastReading lastReading;

// The stamp of the device's view: the last one while nothing the culling reads has changed
// since, else read anew. A walk holds it from here on.
[[gnu::noinline]] uint64_t ReadViewStamp() {
  const D3DApplication& app = *g_D3DApplication;
  uint64_t stamp = lastReading.stamp;
  if (!lastReading.Holds(app)) {
    const uint64_t changes = platform::gfx::ViewChanges();
    const CullView view = ReadCullView(app);
    stamp = recentViews.StampOf(view);
    lastReading = LastReading{changes, app.device.get(), view.zNear, view.zFar, view.lookY, view.width, view.height,
                              stamp};
  }
  if (heldView.holds > 0) heldView = HeldView{heldView.holds, true, stamp};
  return stamp;
}

// The answer for a view the model has none for (or for a placement it has not kept), kept.
[[gnu::noinline]] bool CullAndKeep(const CModel& model, const SModelInfo& info, bool placementKept, uint64_t stamp) {
  SModelPassCache& cache = model.passCache;
  if (!placementKept) {
    cache.local = model.local;
    cache.world = model.world;
    cache.sphereCentre = info.sphereCentre;
    cache.sphereRadius = info.sphereRadius;
    std::fill(std::begin(cache.viewStamps), std::end(cache.viewStamps), uint64_t{0});
  }
  const int slot = SlotOf(stamp);
  const CullView& view = recentViews.views[slot];
  const bool inView = SphereInView(model.local * model.world * view.view, info, view);
  cache.viewStamps[slot] = stamp;
  cache.inView = static_cast<uint8_t>((cache.inView & ~(1u << slot)) | (inView ? 1u << slot : 0u));
  return inView;
}

}  // namespace

namespace model_culling {
HeldView heldView;
}  // namespace model_culling

bool CModel::IsVisible() const {
  if (!object) return false;
  const SModelInfo* info = object->modelInfo.get();
  if (!info) return true;
  if (!g_D3DApplication || !g_D3DApplication->device) return false;
  uint64_t stamp = heldView.stamp;
  if (!(heldView.holds > 0 && heldView.current && recentViews.stamps[SlotOf(stamp)] == stamp))
    stamp = ReadViewStamp();

  const SModelPassCache& cache = passCache;
  const bool placementKept = SamePlacement(cache, *this, *info);
  if (placementKept && cache.viewStamps[SlotOf(stamp)] == stamp) return (cache.inView >> SlotOf(stamp)) & 1;
  return CullAndKeep(*this, *info, placementKept, stamp);
}

CullViewHold::CullViewHold() { ++heldView.holds; }

CullViewHold::~CullViewHold() {
  --heldView.holds;
  heldView.current = false;
}

void ForgetHeldCullView() { heldView.current = false; }
