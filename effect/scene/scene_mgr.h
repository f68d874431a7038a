#pragma once
// The ambient particle scene over the scenario and title pictures: one effect of the scenario
// group on layer 5 that owns its particles (billboards no batcher knows) and looks at them
// through the scene camera while it updates and draws them. At most one exists.
#include <deque>
#include <optional>

#include "effect/billboard/billboard.h"
#include "effect/effect.h"

class D3DTexture;

namespace efEffect {

// More spawns than this in one update are refused for that frame.
inline constexpr uint32_t kSceneMaxSpawnsPerUpdate = 1000;
// Particles a scene keeps at most; with a speed near 0 they live for ever, and a script could
// otherwise fill memory with them.
inline constexpr size_t kSceneMaxParticles = 8192;

class CSceneMgr final : public CEffect {
 public:
  // Made and listed on first use.
  static CSceneMgr* Instance();
  static CSceneMgr* Existing();

  ~CSceneMgr() override;

  // Loads the info's texture, shows and runs the scene, and with `preRoll` advances it so that
  // it starts full.
  void Exec(bool preRoll);
  bool Update(double dt) override;
  bool Draw() override;

  bool active = false;
  bool visible = false;
  struct scene_particle_t {
    std::optional<CBillboard> billboard;
    bool dead = false;  // kept for reuse
  };
  const std::deque<scene_particle_t>& Particles() const { return particles_; }
  size_t AliveParticles() const;

 private:
  CSceneMgr();
  void SpawnDue(double dt);
  void SpawnParticle();
  void DrawParticles();

  D3DTexture* texture_ = nullptr;  // one reference
  std::deque<scene_particle_t> particles_;  // never moved: a particle is remade in place
  bool spawnRefusalLogged_ = false;
  bool fullLogged_ = false;
};

// The script-facing operations: ExecScene makes the scene when there is none.
void ExecScene(bool preRoll);
void SetSceneActive(bool active);
void SetSceneVisible(bool visible);
bool IsSceneActive();
bool IsSceneVisible();
void ReleaseScene();

}  // namespace efEffect
