/*
 * Runs the ambient particles as one effect. ExecScene makes the manager if needed, loads the
 * texture named in the shared settings and starts it; Update then moves the camera on, spawns what
 * is due and advances the living particles, and Draw batches them into indexed quads. Both work
 * inside a view scope, so the scene camera applies just for that call. Finished particles stay in
 * the deque as dead slots for later spawns. Activity and visibility are separate: a hidden scene
 * goes on running, and an inactive one still draws its last state.
 */
#include "effect/scene/scene_mgr.h"

#include <array>
#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/billboard_projection.h"
#include "effect/billboard/quad_indices.h"
#include "effect/effect_globals.h"
#include "effect/resources/effect_texture.h"
#include "effect/scene/scene_info.h"
#include "effect/scene/scene_particles.h"
#include "effect/scene/scene_view_scope.h"
#include "vlib/log.h"

namespace efEffect {

namespace {

CSceneMgr* g_sceneMgr = nullptr;

constexpr uint32_t kSceneBatchVertices = 1024;
constexpr uint32_t kSceneBatchQuads = kSceneBatchVertices / 4;

// Each step is 0.1 long, so flakes and streaks are advanced by 15 seconds, fireflies by 5 and
// sparks by 1.
int PreRollSteps(int32_t type) {
  switch (type) {
    case kSceneFlakes:
    case kSceneStreaks:
      return 150;
    case kSceneFireflies:
      return 50;
    case kSceneBlueSparks:
    case kSceneGreenSparks:
      return 10;
    default:
      return 0;
  }
}

const uint16_t* SceneQuadIndices() {
  // Built once and shared by every batch: 256 quads of six indices, 1536 in all, whose vertex
  // numbers stay below 1024 and so fit 16 bits.
  static const auto indices = [] {
    std::array<uint16_t, kSceneBatchQuads * 6> list{};
    WriteQuadIndices(list.data(), kSceneBatchQuads);
    return list;
  }();
  return indices.data();
}

D3DXVECTOR3 LookAtTarget() {
  return g_D3DApplication != nullptr ? g_D3DApplication->at : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

}  // namespace

CSceneMgr::CSceneMgr()
    : CEffect(kSceneLayer, kEffectScenarioGroup, kEffectScenarioGroup, 0.0, kRegisterInsert) {}

CSceneMgr::~CSceneMgr() {
  particles_.clear();
  ReleaseEffectTexture(&texture_);
  // Clearing the pointer lets Instance make a new scene after this one is deleted.
  if (g_sceneMgr == this) g_sceneMgr = nullptr;
}

CSceneMgr* CSceneMgr::Instance() {
  if (g_sceneMgr == nullptr) g_sceneMgr = new CSceneMgr();  // the effect list owns it
  return g_sceneMgr;
}

CSceneMgr* CSceneMgr::Existing() { return g_sceneMgr; }

size_t CSceneMgr::AliveParticles() const {
  size_t alive = 0;
  for (const scene_particle_t& particle : particles_) alive += particle.dead ? 0 : 1;
  return alive;
}

void CSceneMgr::Exec(bool preRoll) {
  // The old reference has to go first, because texture_ holds just one and is about to be loaded
  // again.
  ReleaseEffectTexture(&texture_);
  const SSceneInfo& info = GetSceneInfo();
  if (!info.textureName.empty()) LoadEffectTexture(&texture_, info.textureName.c_str());
  // Set before the pre-roll, since Update does nothing while the scene is inactive.
  active = true;
  visible = true;
  if (!preRoll) return;
  for (int step = PreRollSteps(info.type); step > 0; --step) Update(0.1);
}

bool CSceneMgr::Update(double dt) {
  if (!active || dt == 0.0) return true;
  SSceneCamera& camera = GetSceneCamera();
  // Stopping at the duration keeps the turn from running past its target orientation.
  camera.elapsed = std::fmin(camera.elapsed + dt, camera.duration);
  const CSceneViewScope view;
  // Spawning comes before the loop, so new particles are advanced by the whole dt in the same
  // step. It also runs under the view scope, because new particles are centred on the
  // application's look-at point.
  SpawnDue(dt);
  for (scene_particle_t& particle : particles_) {
    if (particle.dead) continue;
    particle.billboard->elapsed += dt;
    if (!particle.billboard->Update(dt)) particle.dead = true;
  }
  return true;
}

void CSceneMgr::SpawnDue(double dt) {
  const SSceneInfo& info = GetSceneInfo();
  if (!IsSceneKind(info.type)) return;
  // A rate that gives no interval, or so many spawns that one frame could not carry them, spawns
  // nothing rather than stalling the game.
  if (!(info.rate > 0.0)) {
    if (!spawnRefusalLogged_) LogPrintf("CSceneMgr::Update: error. rate(%g) spawns nothing.", info.rate);
    spawnRefusalLogged_ = true;
    return;
  }
  const double interval = SceneSpawnInterval(info.type, info.rate);
  // An infinite rate gives an interval of 0, which SceneSpawnsDue would divide by.
  if (interval == 0.0) return;
  const uint32_t due = SceneSpawnsDue(elapsed, dt, interval);
  if (due > kSceneMaxSpawnsPerUpdate) {
    if (!spawnRefusalLogged_) {
      LogPrintf("CSceneMgr::Update: error. %u spawns in one update at rate(%g) refused.", due, info.rate);
    }
    // Both refusals share this flag and nothing resets it, so a scene logs at most one of them in
    // its lifetime instead of one every frame.
    spawnRefusalLogged_ = true;
    return;
  }
  for (uint32_t i = 0; i < due; ++i) SpawnParticle();
}

void CSceneMgr::SpawnParticle() {
  const SSceneInfo& info = GetSceneInfo();
  // Checked before a slot is added: a failed make would leave an empty optional that Update and
  // DrawParticles would dereference.
  if (!IsSceneKind(info.type)) return;
  for (scene_particle_t& particle : particles_) {
    if (!particle.dead) continue;
    MakeSceneParticle(info, LookAtTarget(), particle.billboard);
    particle.dead = false;
    return;
  }
  // Reached only when no dead slot was found, so the size here is also the number of living
  // particles.
  if (particles_.size() >= kSceneMaxParticles) {
    if (!fullLogged_) LogPrintf("CSceneMgr::Update: error. %zu particles alive; no more are spawned.", particles_.size());
    fullLogged_ = true;
    return;
  }
  MakeSceneParticle(info, LookAtTarget(), particles_.emplace_back().billboard);
}

bool CSceneMgr::Draw() {
  if (!visible) return true;
  const CSceneViewScope view;
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return true;
  device->SetFVF(kScreenVertexFVF);
  BindBillboardTexture(device, texture_);
  DrawParticles();
  return true;
}

void CSceneMgr::DrawParticles() {
  alignas(16) static SScreenVertex vertices[kSceneBatchVertices];
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  const uint16_t* indices = SceneQuadIndices();
  uint32_t pending = 0;
  const auto flush = [&] {
    // Four vertices make two triangles, hence pending / 2: 40 vertices are 10 quads and 20
    // triangles.
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, pending, pending / 2, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(SScreenVertex));
    pending = 0;
  };
  for (scene_particle_t& particle : particles_) {
    if (particle.dead) continue;
    pending += static_cast<uint32_t>(particle.billboard->BuildVertices(&vertices[pending]));
    // Flushing here keeps room for the largest billboard, so the next BuildVertices cannot write
    // past the array.
    if (pending + kBillboardMaxVertices > kSceneBatchVertices) flush();
  }
  if (pending != 0) flush();
}

void ExecScene(bool preRoll) { CSceneMgr::Instance()->Exec(preRoll); }

void SetSceneActive(bool active) {
  if (CSceneMgr* scene = CSceneMgr::Existing()) scene->active = active;
}

void SetSceneVisible(bool visible) {
  if (CSceneMgr* scene = CSceneMgr::Existing()) scene->visible = visible;
}

bool IsSceneActive() { return CSceneMgr::Existing() != nullptr && CSceneMgr::Existing()->active; }

bool IsSceneVisible() { return CSceneMgr::Existing() != nullptr && CSceneMgr::Existing()->visible; }

// With no scene this deletes null, which does nothing.
void ReleaseScene() { delete CSceneMgr::Existing(); }

}  // namespace efEffect
