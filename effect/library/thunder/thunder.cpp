/*
 * Rains strikes over a grid, hits single spots after a warning and stages a storm of sixteen
 * volts. Bolts, flashes and balls are made once and not kept, so an Update here just decides when
 * to strike next or how long to go on. CThunder marks the cells it has hit and ends when its table
 * is full. CThunderVolt makes its parts in the constructor and holds them back with negative start
 * times. The storm reseeds the shared random engine, so its draws must stay inside the scope that
 * restores it.
 */
#include "effect/library/thunder/thunder.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/carrier_steps.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kThunderLayer = 5;
constexpr double kStrikePeriod = 0.01;
constexpr int kMostCellTries = 10000;
constexpr float kCellSize = 6.0f;
constexpr float kFallbackRadius = 18.0f;
constexpr double kThunderBoltLife = 1.0;
constexpr float kVoltHeight = 40.0f;

}  // namespace

CThunder::CThunder(const D3DXVECTOR3& positionIn, float boltScale, float flashScale, float boltHeight)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      bolt_scale(boltScale),
      flash_scale(flashScale),
      bolt_height(boltHeight) {
  // Marking this cell matches strike_count starting at 1: the count equals the number of marked
  // cells and reaches 36 after 35 strikes.
  cells[kReservedCell] = 1;
}

D3DXVECTOR3 CThunder::PickStrikeOffset() {
  // Cells are found by blind draws, so a nearly full table needs many tries: about 36 on average
  // for the last free cell. The cap keeps an unlucky run from looping without end.
  for (int attempt = 0; attempt < kMostCellTries; ++attempt) {
    const int a = velkor::draw_uniform_int({0, 2147483647}) % 6;
    const int b = velkor::draw_uniform_int({0, 2147483647}) % 6;
    if (cells[6 * a + b] != 0) continue;
    cells[6 * a + b] = 1;
    ++strike_count;
    // The half step aims at the middle of the cell: index 0 gives -15, index 3 gives 3 and index 5
    // gives 15.
    return D3DXVECTOR3((static_cast<float>(a) - 3.0f + 0.5f) * kCellSize, 0.0f,
                       (static_cast<float>(b) - 3.0f + 0.5f) * kCellSize);
  }
  const float theta = kFullTurn * DrawBelowOne();
  // The square root spreads the points evenly over the disc's area; the plain draw would crowd
  // them at the centre.
  const float rho = std::sqrt(DrawAmount()) * kFallbackRadius;
  return D3DXVECTOR3(rho * std::cos(theta), 0.0f, rho * std::sin(theta));
}

void CThunder::Strike() {
  // The pick comes first because it raises strike_count, which the flash test below reads. The
  // first strike sees 2 and gets no flash, the second sees 3 and gets one.
  const D3DXVECTOR3 strike = position + PickStrikeOffset();
  const D3DXVECTOR3 top = strike + D3DXVECTOR3(0.0f, bolt_height, 0.0f);
  const D3DXVECTOR3 bend = (top + strike) / 2.0f;
  for (int k = 0; k < 3; ++k) {
    auto* bolt = new CLightningVolt(top, bend, strike, (k == 0 ? 1.2f : 0.6f) * bolt_scale, 0.0f, 0, kThunderBoltLife);
    bolt->taper = true;
  }
  if (strike_count % 2 != 0) SpawnThunderFlash(strike, 0x646464C8, 13.0f * flash_scale, 0.7);
  CThunderBall::Create(strike, 6.0f * bolt_scale, 1.2f, true, 1.1);
}

bool CThunder::Update(double dt) {
  const uint64_t strikes = TickCount(elapsed, dt, kStrikePeriod);
  for (uint64_t k = 0; k < strikes; ++k) {
    Strike();
    // Tested after each strike, so a long update that spans more ticks than there are free cells
    // stops at the full table and drops the rest.
    if (strike_count >= kCellCount) return false;
  }
  return true;
}

bool SpawnThunderFlash(const D3DXVECTOR3& position, uint32_t colour, float halfSize, double lifetime) {
  return SpawnBillboard("circle_11", position, lifetime, halfSize, colour, kThunderLayer) != nullptr;
}

void SpawnThunderBall(const D3DXVECTOR3& position, float scale) {
  PlayEffectSound("ef153", 100);
  // The size grows slowly with the scale: 7 for scale 1, 10 for scale 3.
  CThunderBall::Create(position, 1.5f * scale + 5.5f, 0.7f, true, 0.5);
}

CThunderVolt::CThunderVolt(const D3DXVECTOR3& positionIn, bool coolColors, double delayIn, double startElapsed,
                           float scaleIn)
    : CEffect(kThunderLayer, kEffectBaseGroup, kEffectBaseGroup, startElapsed, kRegisterInsert),
      position(positionIn),
      scale(scaleIn),
      cool_colors(coolColors),
      delay(delayIn) {
  SBillboardDesc area = WholeTextureDesc(position, scale / 2.0f, kVoltHeight, 0xFFFFFFFF, 0.0f);
  area.pivotY = 1.0f;
  carrier = std::make_unique<CBillboard>(area, kThunderLayer, kThunderBoltLife);
  // The carrier is not registered but run by Update below. Its negative time, like that of the
  // bolts, flash and ball, puts the strike at `delay`, so a part added here needs the same shift.
  carrier->elapsed = -delay;

  const D3DXVECTOR3 top = position + D3DXVECTOR3(0.0f, kVoltHeight, 0.0f);
  const D3DXVECTOR3 bend = position + D3DXVECTOR3(0.0f, kVoltHeight / 2.0f, 0.0f);
  for (int k = 0; k < 3; ++k) {
    auto* bolt = new CLightningVolt(top, bend, position, (k == 0 ? 1.0f : 0.5f) * scale / 2.0f, 0.0f, 0, kThunderBoltLife);
    bolt->elapsed = -delay;
    bolt->taper = true;
    if (!cool_colors) LoadEffectTexture(&bolt->texture, "thunder_04");
  }
  if (CBillboard* flash = SpawnBillboard("circle_11", position, 0.7, 6.5f * scale,
                                         cool_colors ? 0x806464C8 : 0x50C8C88C, kThunderLayer)) {
    flash->elapsed = -delay;
  }
  CThunderBall::Create(position, 4.0f * scale, 0.35f * scale, cool_colors, kThunderBoltLife)->elapsed = -delay;
  if (delay > 0.0) {
    // The glow starts at once and outlives the strike by a second. Its envelope marks are
    // fractions of that life: a delay of 1 s gives a life of 2 s and marks at 0.5, the strike
    // itself, and 0.75, half a second before the end.
    const double glowLife = delay + 1.0;
    const SBillboardDesc desc =
        WholeTextureDesc(position, 2.0f * scale, 2.0f * scale, cool_colors ? 0xFF6464C8 : 0xFFC86432, 0.0f);
    auto made = std::make_unique<CPrimitive>(desc, kThunderLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), glowLife);
    if (CPrimitive* glow = RegisterWithTexture(std::move(made), "ball_02")) {
      glow->alphaTrack = {MotionEnvelope1,
                          EaseLinear,
                          {static_cast<float>(delay / glowLife)},
                          {static_cast<float>((glowLife - 0.5) / glowLife)}};
    }
  }
  PlayEffectSound("ef153", 100, delay);
  PlayEffectSound("ef931", 100, delay);
}

// Defined here, where CBillboard is complete: the header just declares it, and unique_ptr needs
// the full type to delete it.
CThunderVolt::~CThunderVolt() = default;

bool CThunderVolt::Update(double dt) {
  if (carrier == nullptr) return false;
  carrier->elapsed += GatedStep(*this, dt);
  // Before the strike the effect stays alive without running the carrier; afterwards the carrier's
  // own life decides when it ends.
  if (carrier->elapsed < 0.0) return true;
  return carrier->Update(dt);
}

void CThunderVolt::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (carrier != nullptr && carrier->elapsed >= 0.0) AppendCarrierRect(*carrier, 2.0f, 1.0f, rects);
}

namespace {

// Puts the global random engine back as it was, however the scope is left.
class random_engine_restore_t {
 public:
  random_engine_restore_t() : saved_(velkor::global_random_engine()) {}
  ~random_engine_restore_t() { velkor::global_random_engine() = saved_; }
  // A copy would put the saved state back a second time, undoing draws made since the first
  // restore.
  random_engine_restore_t(const random_engine_restore_t&) = delete;
  random_engine_restore_t& operator=(const random_engine_restore_t&) = delete;

 private:
  velkor::Xorshift::xorshift128_t saved_;
};

}  // namespace

void LaunchThunderStorm(const D3DXVECTOR3& position, float scale, double delay) {
  // Must stand before the seeding below, since it saves the state it finds and writes it back on
  // leaving.
  const random_engine_restore_t restore;
  velkor::Xorshift::xorshift128_t& engine = velkor::global_random_engine();
  // The fixed state makes the layout repeat from call to call. A draw added, removed or moved in
  // the loop shifts the points that follow it.
  engine.x = 0xFAD6A65Au;
  engine.y = 0x63F57762u;
  engine.z = 0x9E769A2Eu;
  engine.w = 0x74C68950u;
  for (int i = 0; i < 16; ++i) {
    const float theta = kFullTurn * DrawAmount();
    const float rho = std::sqrt(DrawAmount()) * 5.0f * scale;
    const D3DXVECTOR3 point = position + D3DXVECTOR3(rho * std::cos(theta), 0.0f, rho * std::sin(theta));
    auto* volt = new CThunderVolt(point, false, delay, 0.0, scale * 2.0f / 3.0f);
    const double stagger = 1.2 * RandomUnit();
    volt->elapsed = -stagger;
    PlayEffectSound("ef933", 100, delay + stagger);
    PlayEffectSound("ef931", 100, delay + stagger);
  }
  PlayEffectSound("ef930", 100, delay);
}

}  // namespace efEffect
