// The effect library's frame on the headless device, with the sample archive's effect textures:
// smoke emitters, explosions, status marks and magic squares started on a rolling schedule so
// that about 300 of them stay alive, and the spark hits of ids 12 and 455 every frame, updated
// and drawn at 1/60 s; beside it as many bare billboards as that frame holds, updated and drawn
// by their layers' managers; about 100 thunder volts alone; about 20 blizzard streams beside
// 20 glaciations; about 200 hits of ids 322 and 131; two cut-ins; and about 150 cones and rings
// of rotating hits and impacts; 50 set traps beside 20 trap circles and 10 magic barriers; about
// 50 light-pillar strikes; 50 fire-spiral sword techniques; and 50 fire storms. Each reports time
// and allocations per frame and the live counts. Apart from them, a crush storm and a galaxy ball
// started in one frame and run for the next 2 s, with the peak of live billboards; and the curse rain at its peak beside
// the world end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "bench/support/sample_archive.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect.h"
#include "effect/effect_draw.h"
#include "effect/effect_globals.h"
#include "effect/effect_list.h"
#include "effect/effect_update.h"
#include "effect/model/effect_model.h"
#include "effect/library/ice/blizzard.h"
#include "effect/library/heal/cure_revival.h"
#include "effect/library/cut_in/cut_in.h"
#include "effect/library/auras/drain.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/crush/crush_storm.h"
#include "effect/library/large_spells/curse_rain.h"
#include "effect/library/fire/fire_storm.h"
#include "effect/library/large_spells/galaxy_ball.h"
#include "effect/library/fire/fire.h"
#include "effect/library/ice/glaciation.h"
#include "effect/library/character_skills/light_pillars.h"
#include "effect/library/library_arms.h"
#include "effect/library/auras/magic_square.h"
#include "effect/library/rotating/rotate_hits.h"
#include "effect/library/petals/sakura.h"
#include "effect/library/seals/markers.h"
#include "effect/library/popups/popup.h"
#include "effect/library/trap/set_trap.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/status/status_marks.h"
#include "effect/library/character_skills/sword_skill_05.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/wind/tornadoes.h"
#include "effect/library/trap/trap_circle.h"
#include "effect/library/trap/trap_marker.h"
#include "effect/library/wind/whirlwind.h"
#include "effect/resources/billboard_view.h"
#include "vlib/random/random_engine.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr bench_support::DeviceSettings kDevice{kWidth, kHeight, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE};
constexpr double kFrameTime = 1.0 / 60.0;
// Past the longest chain of effects and the particles they leave, so that the population is
// steady: the library frame's particles still reach new highs up to about frame 125.
constexpr int kWarmFrames = 180;

int LiveEffects() {
  int live = 0;
  for (size_t i = 0; i < efEffect::EffectSlotCount(); ++i) {
    efEffect::CEffect* effect = efEffect::EffectSlot(i);
    if (effect != nullptr && dynamic_cast<CVertexMgr*>(effect) == nullptr) ++live;
  }
  return live;
}

template <class Effect>
int LiveEffectsOf() {
  int live = 0;
  for (size_t i = 0; i < efEffect::EffectSlotCount(); ++i) live += dynamic_cast<Effect*>(efEffect::EffectSlot(i)) != nullptr;
  return live;
}

int LiveBillboards() {
  int live = 0;
  for (int layer = 0; layer < kBillboardLayerCount; ++layer) {
    const CVertexMgr* manager = CVertexMgr::OfLayer(layer);
    if (manager != nullptr) live += static_cast<int>(manager->SlotCount() - manager->FreeSlots().size());
  }
  return live;
}

class LibraryScene {
 public:
  LibraryScene() {
    efEffect::ClearEffects();
    velkor::seed_global_random_engine({1u, 2u, 3u, 4u});
    const D3DVIEWPORT9 viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    D3D_SetPerspective(0.8f, static_cast<float>(kWidth) / kHeight, 1.0f, 500.0f);
    const D3DXVECTOR3 eye(0, 30, -80), at(0, 0, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    GetBillboardView().Update();
    registered_ = efEffect::RegisterEffectLibraryArms(arms_);
  }
  ~LibraryScene() {
    efEffect::ClearEffects();
    GetBillboardView() = SBillboardView{};
  }
  LibraryScene(const LibraryScene&) = delete;
  LibraryScene& operator=(const LibraryScene&) = delete;

  bool ok() const { return registered_; }

  // The frame's starts: five smoke emitters every frame, an explosion every second, a status
  // mark and a pair of magic squares every fourth, and the two spark hits, over a grid.
  void StartFrameEffects() {
    const D3DXVECTOR3 at(static_cast<float>(frame_ % 16) * 5.0f - 40.0f, 0.0f,
                         static_cast<float>(frame_ / 16 % 8) * 5.0f);
    for (int i = 0; i < 5; ++i) efEffect::SpawnSmokeEmitter(at, 0xA0F0F0F0, 2.0f, nullptr, 0.0);
    if (frame_ % 2 == 0) efEffect::SpawnExplosion(at, 0xC8C85032, 4.0f);
    if (frame_ % 4 == 0) efEffect::SpawnStatusMark(at, 0xA032C832, 1.0f, 3.0f, 0x7832C832, 5);
    if (frame_ % 4 == 2) {
      new efEffect::CMagicSquare(at, 0x286464C8, -1.0f, 1.0, 3.0f);
      new efEffect::CMagicSquare(at, 0x506464C8, 1.0f, 1.0, 2.0f);
    }
    for (int32_t id : {12, 455}) {
      efEffect::SEffectRequest request;
      request.id = id;
      request.position = at;
      request.scale = 2.0f;
      efEffect::DispatchEffect(&request, arms_);
    }
    ++frame_;
  }

  void Dispatch(int32_t id, const D3DXVECTOR3& at, float scale, float param1, float facing) {
    efEffect::SEffectRequest request;
    request.id = id;
    request.position = at;
    request.scale = scale;
    request.direction.x = facing;
    request.param1 = efEffect::SEffectParam::FromFloat(param1);
    efEffect::DispatchEffect(&request, arms_);
  }
  void Dispatch(const efEffect::SEffectRequest& request) { efEffect::DispatchEffect(&request, arms_); }

 private:
  efEffect::CEffectArmTable arms_;
  bool registered_ = false;
  int frame_ = 0;
};

// False, with the reason given to the benchmark, without the device or the sample archive.
bool DeviceReadyOrSkip(benchmark::State& state, const bench_support::ScopedDevice& device) {
  if (device.ok() && bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) return true;
  state.SkipWithError("no headless device or sample archive");
  return false;
}

void UpdateAndDraw(IDirect3DDevice9Ex* device) {
  efEffect::UpdateEffects(kFrameTime);
  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
  for (int layer = 0; layer < efEffect::kEffectLayerCount; ++layer)
    efEffect::DrawEffects(layer, efEffect::kEffectAllGroups);
  device->EndScene();
  device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
}

void BM_EffectLibraryFrame(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!DeviceReadyOrSkip(state, device)) return;
  LibraryScene scene;
  if (!scene.ok()) return state.SkipWithError("the library's arms were refused");
  auto frame = [&] {
    scene.StartFrameEffects();
    UpdateAndDraw(device.device());
  };
  for (int i = 0; i < kWarmFrames; ++i) frame();
  state.counters["live_effects"] = LiveEffects();
  state.counters["live_billboards"] = LiveBillboards();
  const long frames = bench_support::RunCountedFrames(state, frame);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EffectLibraryFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same number of billboards as the library frame holds once steady, living on, on the
// library's layers, with the "smoke" texture: the batcher's own cost of that frame.
void BM_BareBillboardsFrame(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok() || !bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) {
    state.SkipWithError("no headless device or sample archive");
    return;
  }
  int count = 0;
  {
    LibraryScene scene;
    for (int i = 0; i < kWarmFrames; ++i) {
      scene.StartFrameEffects();
      UpdateAndDraw(device.device());
    }
    count = LiveBillboards();
  }
  LibraryScene bare;
  constexpr int kLayers[] = {2, 5, 6};
  for (int i = 0; i < count; ++i) {
    SBillboardDesc desc;
    desc.position = D3DXVECTOR3(static_cast<float>(i % 40) * 2.0f - 40.0f, static_cast<float>(i / 40 % 10),
                                static_cast<float>(i / 400) * 4.0f);
    desc.width = desc.height = 0.8f;
    desc.color = 0xA0F0F0F0;
    desc.uv[2] = desc.uv[3] = 1.0f;
    CVertexMgr::AddWithTexture("smoke", new CBillboard(desc, kLayers[i % 3], 1.0e9));
  }
  auto frame = [&] { UpdateAndDraw(device.device()); };
  frame();
  state.counters["live_billboards"] = LiveBillboards();
  const long frames = bench_support::RunCountedFrames(state, frame);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareBillboardsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The grid point of a start spot: 16 columns of 5 units, 8 rows.
D3DXVECTOR3 GridPoint(int spot, float height = 0.0f) {
  return D3DXVECTOR3(static_cast<float>(spot % 16) * 5.0f - 40.0f, height, static_cast<float>(spot / 16 % 8) * 5.0f);
}

// A frame that starts effects by `start(frameIndex, scene)` and then updates and draws, warmed up
// for `warmFrames`, then measured; `countLive` names the live effects it cares about.
template <class Start, class CountLive>
void RunRollingFrames(benchmark::State& state, Start start, CountLive countLive, int warmFrames = kWarmFrames) {
  bench_support::ScopedDevice device(kDevice);
  if (!DeviceReadyOrSkip(state, device)) return;
  LibraryScene scene;
  if (!scene.ok()) return state.SkipWithError("the library's arms were refused");
  int frameIndex = 0;
  auto frame = [&] {
    start(frameIndex, scene);
    ++frameIndex;
    UpdateAndDraw(device.device());
  };
  for (int i = 0; i < warmFrames; ++i) frame();
  countLive(state);
  state.counters["live_effects"] = LiveEffects();
  state.counters["live_billboards"] = LiveBillboards();
  const long frames = bench_support::RunCountedFrames(state, frame);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// Fires and drain streams at 1/60 s, started on a rolling schedule so that about 100 CFire
// (half a second each) and 50 CDrain (about a second from start to arrival) stay alive.
void BM_FireAndDrainFrame(benchmark::State& state) {
  RunRollingFrames(
      state,
      [](int frameIndex, LibraryScene&) {
        const D3DXVECTOR3 at = GridPoint(frameIndex);
        const int fires = frameIndex % 3 == 0 ? 4 : 3;
        for (int i = 0; i < fires; ++i) {
          new efEffect::CFire(at, 1.0f, 1.0f, 0.5f, 1.5f, 13, 0xA06464C8, 0xC83232C8, true, 0.035, 1.4);
        }
        new efEffect::CDrain(at, at + D3DXVECTOR3(10.0f, 0.0f, 0.0f), 0.3f, efEffect::kDrainBlue, true, 1.0, 0.0);
      },
      [](benchmark::State& s) {
        s.counters["live_fires"] = static_cast<double>(LiveEffectsOf<efEffect::CFire>());
        s.counters["live_drains"] = static_cast<double>(LiveEffectsOf<efEffect::CDrain>());
      });
}
BENCHMARK(BM_FireAndDrainFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tornadoes at 1/60 s: one started a frame and an extra one every fifth, so that about 50 CTornado
// of id 59 (0.68 s each: the column is whole at 0.59 s and ends past 1 / speed) stay alive among
// the swirls they leave.
void BM_TornadoFrame(benchmark::State& state) {
  RunRollingFrames(
      state,
      [](int frameIndex, LibraryScene&) {
        const int tornadoes = frameIndex % 5 == 0 ? 2 : 1;
        for (int i = 0; i < tornadoes; ++i) new efEffect::CTornado(GridPoint(frameIndex), 10.8f, 36.0f);  // id 59
      },
      [](benchmark::State& s) { s.counters["live_tornadoes"] = static_cast<double>(LiveEffectsOf<efEffect::CTornado>()); });
}
BENCHMARK(BM_TornadoFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Thunder volts at 1/60 s, five started every third frame across the grid, so that about 100
// (a second each, with their bolts and balls) stay alive.
void BM_ThunderVoltFrame(benchmark::State& state) {
  RunRollingFrames(
      state,
      [](int frameIndex, LibraryScene&) {
        if (frameIndex % 3 != 0) return;
        for (int i = 0; i < 5; ++i) new efEffect::CThunderVolt(GridPoint(frameIndex / 3 * 5 + i), i % 2 == 0, 0.0, 0.0, 2.0f);
      },
      [](benchmark::State& s) { s.counters["live_volts"] = static_cast<double>(LiveEffectsOf<efEffect::CThunderVolt>()); });
}
BENCHMARK(BM_ThunderVoltFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Blizzard streams (3 s) and glaciations (3.2 s) at 1/60 s, one of each started every ninth and
// every tenth frame, so that about 20 of each stay alive.
void BM_IceFrame(benchmark::State& state) {
  RunRollingFrames(
      state,
      [](int frameIndex, LibraryScene&) {
        const D3DXVECTOR3 at = GridPoint(frameIndex);
        if (frameIndex % 9 == 0) new efEffect::CBlizzard(at, true, false, 3.0, 0.0, 4.0f, 6.0f);
        if (frameIndex % 10 == 0) new efEffect::CGlaciation(at, 1.3, 0.0, 0.5f);
      },
      [](benchmark::State& s) {
        s.counters["live_blizzards"] = static_cast<double>(LiveEffectsOf<efEffect::CBlizzard>());
        s.counters["live_glaciations"] = static_cast<double>(LiveEffectsOf<efEffect::CGlaciation>());
      },
      200);
}
BENCHMARK(BM_IceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heavy hits of id 322 and upper hits of id 131 at 1/60 s, seven started every frame across the
// grid at turning angles and alternating facings, so that about 200 (half a second each, with
// their streaks, rings, sparks, crackle and twinkle bombs) stay alive. The list ends the upper
// hits that the dispatcher hands back.
void BM_HitImpactFrame(benchmark::State& state) {
  RunRollingFrames(
      state,
      [](int frameIndex, LibraryScene& scene) {
        for (int i = 0; i < 7; ++i) {
          const int spot = frameIndex * 7 + i;
          if (spot % 2 == 0) {
            scene.Dispatch(322, GridPoint(spot, 2.0f), 2.0f, static_cast<float>(spot * 37 % 360), 1.0f);
          } else {
            scene.Dispatch(131, GridPoint(spot, 2.0f), 2.0f, 0.0f, spot % 4 == 1 ? 1.0f : -1.0f);
          }
        }
      },
      [](benchmark::State&) {});
}
BENCHMARK(BM_HitImpactFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two cut-ins at 1/60 s: the still variant picture of id 406 started once and kept, and the
// fly-through of id 557 started again whenever the last one has run its 1.8 s, with its two
// speed-line bands and its cross plane.
void BM_CutInFrame(benchmark::State& state) {
  RunRollingFrames(
      state,
      [](int frameIndex, LibraryScene& scene) {
        if (frameIndex == 0) scene.Dispatch(406, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.6f, 1.0f, 1.0f);
        if (frameIndex % 109 == 0) scene.Dispatch(557, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f, 0.0f, 0.0f);
      },
      [](benchmark::State& s) { s.counters["live_cut_ins"] = static_cast<double>(LiveEffectsOf<efEffect::CCutIn>()); });
}
BENCHMARK(BM_CutInFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rotating hits, cone blasts, wave and directional impacts at 1/60 s: one of ids 544, 551, 552,
// 553 and 554 started every frame in turn across the grid, so that about 150 cones and rings
// (0.25 to 0.6 s each) stay alive among ten rotating hits and their streaks.
void BM_RotateHitFrame(benchmark::State& state) {
  RunRollingFrames(
      state,
      [](int frameIndex, LibraryScene& scene) {
        constexpr int32_t kIds[] = {544, 551, 552, 553, 554};
        scene.Dispatch(kIds[frameIndex % 5], GridPoint(frameIndex), 2.0f, 0.0f, 0.3f * static_cast<float>(frameIndex));
      },
      [](benchmark::State& s) {
        s.counters["live_rotate_hits"] = static_cast<double>(LiveEffectsOf<efEffect::CRotateHit>());
        s.counters["live_models"] = static_cast<double>(LiveEffectsOf<efEffect::CEffectModel>());
      });
}
BENCHMARK(BM_RotateHitFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Traps at 1/60 s: 50 set traps on the ground, every tenth frame the oldest told to end (it fades
// in 0.5 s) and a new one laid, beside 20 trap circles and 10 magic barriers listed as their
// holders list them; the list clears them all at the end.
void BM_TrapFrame(benchmark::State& state) {
  std::vector<efEffect::CSetTrap*> traps;
  RunRollingFrames(
      state,
      [&traps](int frameIndex, LibraryScene&) {
        if (frameIndex == 0) {
          for (int i = 0; i < 50; ++i) traps.push_back(new efEffect::CSetTrap(GridPoint(i), 2.0f));
          for (int i = 0; i < 30; ++i) {
            efEffect::CEffect* marker = i < 20 ? static_cast<efEffect::CEffect*>(new efEffect::CCircleTrap(GridPoint(50 + i), 2.0f))
                                               : new efEffect::CMagicBarrier(GridPoint(50 + i), 2.0f);
            marker->Register(efEffect::kRegisterInsert);
          }
          return;
        }
        if (frameIndex % 10 != 0) return;
        // The list deletes a trap once its fade is over, half a second after it is told to end.
        traps.front()->SetAlive(0);
        traps.erase(traps.begin());
        traps.push_back(new efEffect::CSetTrap(GridPoint(frameIndex / 10), 2.0f));
      },
      [](benchmark::State& s) {
        s.counters["live_traps"] = static_cast<double>(LiveEffectsOf<efEffect::CSetTrap>());
        s.counters["live_circles"] = static_cast<double>(LiveEffectsOf<efEffect::CCircleTrap>());
      });
}
BENCHMARK(BM_TrapFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Light-pillar strikes at 1/60 s: two started every frame across the grid and a third every
// twelfth, so that about 50 CHoumeizan (0.4 s of bolts and sparkles each; their pillars and bolts
// live a second) stay alive.
void BM_HoumeizanFrame(benchmark::State& state) {
  RunRollingFrames(
      state,
      [](int frameIndex, LibraryScene&) {
        const int strikes = frameIndex % 12 == 0 ? 3 : 2;
        for (int i = 0; i < strikes; ++i) new efEffect::CHoumeizan(GridPoint(frameIndex * 3 + i), 1.0f);
      },
      [](benchmark::State& s) { s.counters["live_houmeizan"] = static_cast<double>(LiveEffectsOf<efEffect::CHoumeizan>()); });
}
BENCHMARK(BM_HoumeizanFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fire-spiral sword techniques at 1/60 s: one started in five frames of six, so that about 50
// (a second each, with the fire puffs they leave) stay alive.
void BM_SwordSkill05Frame(benchmark::State& state) {
  RunRollingFrames(
      state,
      [](int frameIndex, LibraryScene&) {
        if (frameIndex % 6 != 5) new efEffect::CSwordSkill05(GridPoint(frameIndex), 2.0f);
      },
      [](benchmark::State& s) {
        s.counters["live_swords"] = static_cast<double>(LiveEffectsOf<efEffect::CSwordSkill05>());
      });
}
BENCHMARK(BM_SwordSkill05Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fire storms of scale 1 at 1/60 s: three started every second frame, so that about 50 (0.544 s
// each, with their swirls, smoke tongues and flame bursts) stay alive.
void BM_FireStormFrame(benchmark::State& state) {
  RunRollingFrames(
      state,
      [](int frameIndex, LibraryScene&) {
        if (frameIndex % 2 != 0) return;
        for (int i = 0; i < 3; ++i) new efEffect::CFireStorm(GridPoint(frameIndex * 3 + i), i == 2, 1.0f);
      },
      [](benchmark::State& s) {
        s.counters["live_storms"] = static_cast<double>(LiveEffectsOf<efEffect::CFireStorm>());
      });
}
BENCHMARK(BM_FireStormFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each second at 1/60 s: 20 petal showers (id 714), 50 damage numbers (ids 704 and 705) and 10
// revivals, on a rolling schedule.
void BM_ShowersNumbersRevivalsFrame(benchmark::State& state) {
  RunRollingFrames(
      state,
      [](int frameIndex, LibraryScene& scene) {
        const D3DXVECTOR3 at = GridPoint(frameIndex);
        if (frameIndex % 3 == 0) scene.Dispatch(714, at, 1.0f, 0.0f, 0.0f);
        const int numbers = frameIndex % 6 == 0 ? 0 : 1;  // 5 of 6 frames: 50 a second
        for (int i = 0; i < numbers; ++i) {
          efEffect::SEffectRequest request;
          request.id = frameIndex % 2 == 0 ? 704 : 705;
          request.position = at;
          request.param1 = efEffect::SEffectParam::FromInt(frameIndex * 37 % 1000);
          scene.Dispatch(request);
        }
        if (frameIndex % 6 == 3) new efEffect::CRevival(at, 1, 1.0f, true, 2.0f);
      },
      [](benchmark::State& s) {
        s.counters["live_showers"] = static_cast<double>(LiveEffectsOf<efEffect::CSakura>());
        s.counters["live_revivals"] = static_cast<double>(LiveEffectsOf<efEffect::CRevival>());
      });
}
BENCHMARK(BM_ShowersNumbersRevivalsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// At 1/60 s: 50 trap markers listed as their holders list them (a third with twinkles, a fifth
// with domes) and 10 whirlwinds a second across the grid.
void BM_TrapMarkersWhirlwindsFrame(benchmark::State& state) {
  RunRollingFrames(
      state,
      [](int frameIndex, LibraryScene&) {
        if (frameIndex == 0) {
          for (int i = 0; i < 50; ++i) {
            auto* marker = new efEffect::CTrap(GridPoint(i), 0xB4F01414, i % 3 == 0, i % 5 == 0, 1.5f);
            marker->Register(efEffect::kRegisterInsert);
          }
        }
        if (frameIndex % 6 == 0) efEffect::PlayWhirlwind(GridPoint(frameIndex), 1.0f, 4.4f, 0.0);
      },
      [](benchmark::State& s) { s.counters["live_markers"] = static_cast<double>(LiveEffectsOf<efEffect::CTrap>()); });
}
BENCHMARK(BM_TrapMarkersWhirlwindsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// A crush storm and a blue galaxy ball started together, then 2 s of frames at 1/60 s: one
// iteration is the whole run, measured after a first run has warmed the pools. Reports the peak of live billboards and effects and the time and
// allocations per frame; both keep spawning through the run (the ball crackles until 3.4 s),
// so every frame makes particles.
void BM_CrushStormAndGalaxyBall(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!DeviceReadyOrSkip(state, device)) return;
  LibraryScene scene;
  if (!scene.ok()) return state.SkipWithError("the library's arms were refused");
  constexpr int kRunFrames = 120;
  int peakBillboards = 0;
  int peakEffects = 0;
  long frames = 0;
  auto run = [&] {
    efEffect::ClearEffects();
    efEffect::PlayCrushStorm(D3DXVECTOR3(-10.0f, 0.0f, 0.0f));
    efEffect::LaunchGalaxyBall(D3DXVECTOR3(10.0f, 0.0f, 0.0f), true, 1.0f, 3.0);
    for (int i = 0; i < kRunFrames; ++i) {
      UpdateAndDraw(device.device());
      peakBillboards = std::max(peakBillboards, LiveBillboards());
      peakEffects = std::max(peakEffects, LiveEffects());
      ++frames;
    }
  };
  // A first run fills the pools and caches; the measured runs are the ones a game sees after.
  run();
  frames = 0;
  const test_support::AllocationCount allocations;
  for (auto _ : state) run();
  efEffect::ClearEffects();
  // Read before the counters below, whose names the heap holds.
  const long allocated = allocations.count();
  state.counters["peak_live_billboards"] = peakBillboards;
  state.counters["peak_live_effects"] = peakEffects;
  state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0.0;
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CrushStormAndGalaxyBall)->Unit(benchmark::kMillisecond)->UseRealTime();

// The curse rain and the world end (id 419) started in one frame; after the first second, the
// rain at its peak: time and allocations per frame over the next second. A first run before the
// measured ones compiles the draw states and fills the pools, as a game's second cast would find.
void BM_CurseRainAndWorldEnd(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!DeviceReadyOrSkip(state, device)) return;
  LibraryScene scene;
  if (!scene.ok()) return state.SkipWithError("the library's arms were refused");
  constexpr int kWarmRunFrames = 60;
  constexpr int kPeakFrames = 60;
  int peakBillboards = 0;
  long frames = 0;
  long allocationsAtPeak = 0;
  auto run = [&] {
    efEffect::ClearEffects();
    efEffect::LaunchCurseRain(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
    scene.Dispatch(419, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f, 0.0f, 0.0f);
    for (int i = 0; i < kWarmRunFrames; ++i) UpdateAndDraw(device.device());
    const test_support::AllocationCount allocations;
    for (int i = 0; i < kPeakFrames; ++i) {
      UpdateAndDraw(device.device());
      peakBillboards = std::max(peakBillboards, LiveBillboards());
      ++frames;
    }
    allocationsAtPeak += allocations.count();
  };
  run();
  frames = 0;
  allocationsAtPeak = 0;
  for (auto _ : state) run();
  efEffect::ClearEffects();
  state.counters["peak_live_billboards"] = peakBillboards;
  state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocationsAtPeak) / static_cast<double>(frames) : 0.0;
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CurseRainAndWorldEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
