/*
 * Turns effect requests into combo bursts and the rings, balls, sounds and glows that go with
 * them. The table at the end ties ids to small arm functions, and the dispatcher hands an arm a
 * request whose position, scale, variant or first parameter selects what is built. The arms keep
 * no pointer to the bursts they create and return null, except the element arm, which returns its
 * glow to the caller. Arms that attach their effects do so by holding a scope object while the
 * constructors run.
 */
#include "effect/dispatch/arm_values.h"
#include "effect/dispatch/attached_group_scope.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/ball_particles.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/bursts/combo.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/auras/enchant.h"
#include "effect/library/auras/upper.h"

namespace efEffect {
namespace {

// Kept a plain aggregate with public members so that it can be a template argument and be written
// straight into the arm table.
struct combo_pair_t {
  uint32_t main, second;
};

// Stacks two combos on one point: the coloured pair on layer 5, the shade on its own layer. One of
// the two gets announce set, so a request announces once and not twice.
template <combo_pair_t Coloured, combo_pair_t Shade, int ShadeLayer, uint32_t Balls>
CEffect* ComboPairArm(const SEffectRequest& request) {
  new CCombo(request.position, Coloured.main, Coloured.second, false, 5, request.scale);
  new CCombo(request.position, Shade.main, Shade.second, true, ShadeLayer, request.scale);
  SpawnBallParticles(request.position, Balls, request.scale, 5, 0.0);
  PlayEffectSound("ef082", 100);
  PlayEffectSound("ef109", 100);
  return nullptr;
}

// The orange pair joins the attached group, balls included.
CEffect* AttachedOrangeComboArm(const SEffectRequest& request) {
  {
    // The scope must be alive while the effects are constructed; the inner braces end it before
    // the sounds play.
    attached_group_scope_t attached;
    new CCombo(request.position, 0x64C85050, 0x78C83232, false, 5, request.scale);
    new CCombo(request.position, 0x64C86432, 0x78502814, true, 5, request.scale);
    SpawnBallParticles(request.position, 0xC8C86432, request.scale, 5, 0.0);
  }
  PlayEffectSound("ef082", 100);
  PlayEffectSound("ef109", 100);
  return nullptr;
}

template <combo_pair_t Colours>
CEffect* AttachedComboArm(const SEffectRequest& request) {
  {
    // Same scoping as the orange arm, with a single combo that carries the announce flag itself.
    attached_group_scope_t attached;
    new CCombo(request.position, Colours.main, Colours.second, true, 5, request.scale);
  }
  PlayEffectSound("ef109", 100);
  return nullptr;
}

// Param1 picks the pair; the combo joins the attached group.
CEffect* IndexedComboArm(const SEffectRequest& request) {
  constexpr combo_pair_t kPairs[] = {{0x64C86432, 0x78C83232}, {0x646464C8, 0x783232C8}, {0x6464FA14, 0x78145014},
                                     {0x64969632, 0x78502814}, {0x64643296, 0x7828143C}, {0x64C86432, 0x78502814}};
  // The last argument is the fallback pair. It shares its main colour with the second table entry
  // and differs in the second colour.
  const combo_pair_t colours = PickVariant(WholeParam(request.param1), kPairs, combo_pair_t{0x646464C8, 0x786464C8});
  {
    attached_group_scope_t attached;
    new CCombo(request.position, colours.main, colours.second, true, 5, request.scale);
  }
  PlayEffectSound("ef109", 100);
  return nullptr;
}

// Two passes a tenth apart of two rings in the variant's colour, a white ring and converging
// lines, at a fixed size whatever the scale.
CEffect* RingConcentrateArm(const SEffectRequest& request) {
  constexpr uint32_t kRings[] = {0x64C85050, 0x646464C8, 0x5064FA14, 0x64969632, 0x78643296, 0x64C86432};
  const uint32_t colour = PickVariant(request.variant, kRings, 0x64FFFFFFu);
  const D3DXVECTOR3& p = request.position;
  for (int pass = 0; pass < 2; ++pass) {
    const double late = 0.1 * pass;
    for (int i = 0; i < 2; ++i) {
      // Across both passes the coloured rings start at 0, 0.08, 0.1 and 0.18 s. A spawn can give
      // null, so the delay is set under a check.
      if (CBillboard* ring = SpawnBillboard("circle_11", p, 0.4, 40.0f, colour, 5)) DelayParticle(*ring, late + 0.08 * i);
    }
    if (CBillboard* white = SpawnBillboard("circle_04", p, 0.4, 80.0f, 0x64FFFFFF, 5)) DelayParticle(*white, late);
    auto* lines = new CConcentrate(&p, 0x786464C8, 5, 0.15, 0.005, 40.0f, 0.2f);
    // A clock set below zero holds the lines back: in the second pass it starts at -0.1, in step
    // with that pass's white ring.
    lines->elapsed = -late;
  }
  return nullptr;
}

// Every colour here has alpha 0xC8; an element without a case gets the green one.
uint32_t ElementComboColour(int32_t element) {
  switch (element) {
    case 1: return 0xC8C86432;
    case 4: return 0xC8969632;
    case 5: return 0xC8643296;
    case 7: return 0xC86464C8;
    default: return 0xC832C832;
  }
}

// The combo and pillar join the attached group; the glow, made after, is handed back unlisted.
CEffect* ElementEnchantComboArm(const SEffectRequest& request) {
  // The variant field carries the element number for this arm.
  const uint32_t colour = ElementComboColour(request.variant);
  {
    attached_group_scope_t attached;
    new CCombo(request.position, HalfAlpha(colour), colour, true, 5, request.scale);
    new CUpper(request.position, request.scale, colour, request.scale / 3.0f, true, 5);
  }
  return new CEffectEnchant(request.position, HalfAlpha(colour), request.scale);
}

// Ids 7 and 8 lay their colour over a black and a white shade on layer 2. Ids 178 and 179 run the
// same code and differ in colours alone, so a new tint needs just a new row.
constexpr library_arm_t kComboArms[] = {
    {6, RingConcentrateArm},
    {7, ComboPairArm<combo_pair_t{0x64C85050, 0x78C83232}, combo_pair_t{0x64000000, 0x78000000}, 2, 0xC8C83232>},
    {8, ComboPairArm<combo_pair_t{0x643232C8, 0x783232C8}, combo_pair_t{0x32FFFFFF, 0x3CFFFFFF}, 2, 0xC83232C8>},
    {10, AttachedOrangeComboArm},
    {178, AttachedComboArm<combo_pair_t{0x64C86432, 0x78C83232}>},
    {179, AttachedComboArm<combo_pair_t{0x646464C8, 0x783232C8}>},
    {331, IndexedComboArm},
    {671, ElementEnchantComboArm},
};

}  // namespace

bool RegisterComboArms(CEffectArmTable& arms) { return RegisterArmList(arms, kComboArms); }

}  // namespace efEffect
