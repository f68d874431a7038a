/*
 * Builds the element bursts and lines them up in rows. A row looks its element up in one table,
 * fires that element's burst function at the centre, then repeats it in smaller, later pairs on
 * both sides and adds the table's sounds for the longer rows. The burst functions share one
 * signature, so the table can hold them and other code can get them through ElementBurst. The id
 * table at the end binds each pairing of element and count to an effect id.
 */
#include "effect/library/elements/element_rows.h"

#include <algorithm>
#include <memory>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/crush/crush_fields.h"
#include "effect/library/fire/fire.h"
#include "effect/library/ice/ice_crystal_field.h"
#include "effect/library/thunder/thunder_field.h"
#include "effect/library/bursts/tube_burst.h"
#include "effect/library/wind/wind_sonic.h"

namespace efEffect {
namespace {

struct row_sound_t {
  const char* name;
  int volume;
};

struct element_row_t {
  int element;
  element_burst_fn burst;
  row_sound_t pairs[4];   // when the count is 2 or more
  row_sound_t outer[4];   // further, when it is 3
};

// Element 5 has no row, so lookups for it give null and its rows spawn nothing. Sounds left out of
// a list are null names, which PlayRowSounds skips.
constexpr element_row_t kElementRows[] = {
    {1, SpawnFireBurst, {{"ef704", 100}}, {{"ef703", 100}, {"ef077", 90}}},
    {2, SpawnWaterBurst, {{"ef933", 100}}, {{"ef060", 100}, {"ef061", 100}, {"ef082", 100}, {"ef077", 90}}},
    {3, SpawnWindBurst, {{"ef121", 100}}, {{"ef077", 90}}},
    {4, SpawnThunderBurst, {{"ef153", 100}, {"ef931", 100}, {"ef930b", 95}}, {{"ef803", 100}}},
    {6, SpawnEarthBurst, {{"ef073", 100}, {"ef810", 100}, {"ef803", 100}, {"ef806", 100}}, {{"ef077", 90}}},
    {7, SpawnIceBurst, {{"ef806", 100}, {"ef803", 100}}, {{"ef382", 90}}},
};

const element_row_t* RowOf(int element) {
  for (const element_row_t& row : kElementRows) {
    if (row.element == element) return &row;
  }
  return nullptr;
}

void PlayRowSounds(const row_sound_t (&sounds)[4]) {
  for (const row_sound_t& sound : sounds) {
    if (sound.name != nullptr) PlayEffectSound(sound.name, sound.volume);
  }
}

}  // namespace

void SpawnFireBurst(const D3DXVECTOR3& position, float size, double delay) {
  const float s1 = 0.8f * size + 0.1f;
  auto fire = std::make_unique<CFire>(position, s1, s1, s1 / 7.0f, 3.0f * s1, 10, 0xA0C85032, 0xC8F0321F, true, 0.035,
                                      1.4);
  // The clock starts below zero, so the fire's own life is counted from the end of the delay.
  fire->elapsed = -delay;
  // Without release the pointer would delete the fire at the end of this function, before its
  // first update.
  fire.release();
  PlayEffectSound("ef063", 100, delay);
  PlayEffectSound("ef064", 100, delay);
}

// Three water splashes (tubes shooting up, spray and rings) 0.09 s apart.
void SpawnWaterBurst(const D3DXVECTOR3& position, float size, double delay) {
  const float s1 = size + 0.1f;
  for (int i = 0; i < 3; ++i) {
    // With a delay of 0.18 the splashes start at 0.18, 0.27 and 0.36 s.
    SpawnTubeBurst(position, s1, delay + 0.09 * i);
    PlayEffectSound("ef105", 100, delay + 0.09 * i);
  }
}

void SpawnWindBurst(const D3DXVECTOR3& position, float size, double delay) {
  std::make_unique<CWindSonic>(position, 1.1f * size + 0.3f, true, 0.6f, delay).release();
  PlayEffectSound("ef933", 100, delay);
  PlayEffectSound("ef810", 100, delay);
}

void SpawnThunderBurst(const D3DXVECTOR3& position, float size, double delay) {
  const float s1 = 0.28f * size + 0.1f;
  thunder_field_t field{};
  field.count = 2;
  field.size = s1;
  field.blue = false;
  field.diamond = true;
  field.ballFactor = 1.0f;
  field.spacing = 2.0f * s1;
  field.centreBallOnly = true;
  field.delay = delay;
  PlayThunderField(position, field);
  PlayEffectSound("ef153", 100, delay);
  PlayEffectSound("ef931", 100, delay);
}

void SpawnEarthBurst(const D3DXVECTOR3& position, float size, double delay) {
  PlayCrushCross(position, 1.5f * size + 3.0f, delay);
  PlayEffectSound("ef060", 100, delay);
  PlayEffectSound("ef061", 100, delay);
}

// No sound is asked for here; a row adds its own only from count 2.
void SpawnIceBurst(const D3DXVECTOR3& position, float size, double delay) {
  const float s1 = 0.2f * size + 0.1f;
  PlayIceCrystalField(position, {0.6f * s1, 0.9f * s1, 0.0f, 1.0f, 4.0f * s1, delay});
}

element_burst_fn ElementBurst(int element) {
  const element_row_t* row = RowOf(element);
  return row != nullptr ? row->burst : nullptr;
}

void SpawnElementRow(const D3DXVECTOR3& position, int element, float size, int count) {
  const element_row_t* row = RowOf(element);
  if (row == nullptr) return;
  row->burst(position, size, 0.0);
  // The spacing never drops under 4, so small bursts do not crowd: size 2 steps by 4, size 6 by 6.
  const float step = std::max(4.0f, size);
  // From which count, how many steps out, size factor and delay. Size 6 with count 3 puts pairs at
  // 6, 12 and 18 units, sized 5.4, 4.8 and 4.2.
  const struct {
    int from;
    float reach;
    float size;
    double delay;
  } rings[] = {{2, 1.0f, 0.9f, 0.18}, {2, 2.0f, 0.8f, 0.36}, {3, 3.0f, 0.7f, 0.54}};
  for (const auto& ring : rings) {
    if (count < ring.from) continue;
    const D3DXVECTOR3 offset(ring.reach * step, 0.0f, 0.0f);
    row->burst(position + offset, ring.size * size, ring.delay);
    row->burst(position - offset, ring.size * size, ring.delay);
  }
  // These sounds are given no delay and come on top of those the bursts play; count 3 plays both
  // lists.
  if (count >= 2) PlayRowSounds(row->pairs);
  if (count >= 3) PlayRowSounds(row->outer);
}

namespace {

// Element and count are template arguments because the arm table holds plain functions that take
// just the request.
template <int Element, int Count>
CEffect* ElementRowArm(const SEffectRequest& request) {
  SpawnElementRow(request.position, Element, request.scale, Count);
  return nullptr;
}

constexpr library_arm_t kElementRowArms[] = {
    {636, ElementRowArm<1, 1>}, {637, ElementRowArm<1, 2>}, {638, ElementRowArm<1, 3>},
    {642, ElementRowArm<4, 1>}, {643, ElementRowArm<4, 2>}, {644, ElementRowArm<4, 3>},
    {645, ElementRowArm<6, 1>}, {646, ElementRowArm<6, 2>}, {647, ElementRowArm<6, 3>},
    {648, ElementRowArm<3, 1>}, {649, ElementRowArm<3, 2>}, {650, ElementRowArm<3, 3>},
    {610, ElementRowArm<2, 1>}, {611, ElementRowArm<2, 2>}, {612, ElementRowArm<2, 3>},
    {639, ElementRowArm<7, 1>}, {640, ElementRowArm<7, 2>}, {641, ElementRowArm<7, 3>},
};

}  // namespace

bool RegisterElementRowArms(CEffectArmTable& arms) { return RegisterArmList(arms, kElementRowArms); }

}  // namespace efEffect
