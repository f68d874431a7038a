// The sample battle shows the effect library in play through its own data: every effect below is
// asked for by the motion of a skill that a sample unit uses (its mastered skills, the weapon's
// two swings), through the hit mark, the effect over the user or the effect table, each entry of
// which must name the effect.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/motion/effect_parts.h"
#include "battle/act/motion/motion.h"
#include "battle/logic/actions/action.h"
#include "battle/logic/summons/capture_actions.h"
#include "battle_records/bt_text.h"
#include "tests/battle/act/motion_effect_ids.h"
#include "tests/battle/sample_archive_fixture.h"
#include "vlib/files/resource_names.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace sample_skill_effects_test {

namespace act = velkor::battle::act;
namespace info = velkor::info;
namespace logic = velkor::battle::logic;

constexpr std::int32_t kOwnMotion = 0x23ffffff;
constexpr std::int32_t kPlayer = 10;
constexpr std::int32_t kWeapon = 0x07000001;
constexpr std::int32_t kWeaponAttackPassive = 58;
constexpr std::int32_t kFirstSwingMotion = 0x23020001;
constexpr std::int32_t kSecondSwingMotion = 0x23020002;
constexpr std::int32_t kIceberg = 0x10000113;
constexpr std::int32_t kCurseRain = 0x10000131;
constexpr std::int32_t kBindingRing = 0x10000142;
// The player, the two companions and the enemies of the sample's floors.
constexpr std::int32_t kSampleRaces[] = {kPlayer,     20,          21,          0x21000101, 0x21000102,
                                         0x21000103, 0x21000104, 0x21000140, 0x21000180};

// A motion that a unit plays: its race and the motion key the battle looks up.
struct carrier_t {
  std::int32_t race;
  std::int32_t motion;
  std::string what;
};

std::string Hex(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

std::int32_t MotionOf(const info::skillinf_t& skill) {
  return skill.motion_key == kOwnMotion ? skill.id : skill.motion_key;
}

std::vector<carrier_t> SampleCarriers() {
  std::vector<carrier_t> carriers;
  for (const std::int32_t race : kSampleRaces) {
    const info::masterinf_t* mastery = info::find_masterinf(race);
    if (mastery == nullptr) continue;
    for (const info::masterinf_t::entry_t& entry : mastery->entries) {
      const info::skillinf_t* skill = entry.skill_id != 0 ? info::find_skillinf(entry.skill_id) : nullptr;
      if (skill != nullptr) carriers.push_back({race, MotionOf(*skill), Hex(race) + " skill " + Hex(skill->id)});
    }
  }
  // The weapon's attack record swings twice: the battle plays its two swings' own motions.
  for (const info::passiveinf_t& record : info::equal_range_passiveinf(kWeapon)) {
    if (record.kind != kWeaponAttackPassive) continue;
    for (const std::int32_t swing : {kFirstSwingMotion, kSecondSwingMotion})
      carriers.push_back({kPlayer, swing, "weapon swing " + Hex(swing)});
  }
  return carriers;
}

// Library effect ids that one motion asks for, through the singly and effect tables.
std::set<std::int32_t> RequestedEffects(const act::motion_t& motion) { return battle_test::MotionEffectIds(motion); }

class SampleSkillEffects : public battle_test::SampleArchiveTest {
 protected:
  // The effect ids that each carrier's motion asks for.
  std::vector<std::pair<std::string, std::set<std::int32_t>>> Requests() {
    const act::motion_map_t motions = act::read_motion_file(GetResourcePathA(4, "btMotion"));
    std::vector<std::pair<std::string, std::set<std::int32_t>>> requests;
    for (const carrier_t& carrier : SampleCarriers()) {
      const act::motion_t* motion = act::find_motion(motions, static_cast<std::uint32_t>(carrier.motion),
                                                     static_cast<std::uint32_t>(carrier.race));
      if (motion != nullptr) requests.emplace_back(carrier.what, RequestedEffects(*motion));
    }
    return requests;
  }
};

TEST_F(SampleSkillEffects, EveryShowcasedEffectIsAskedForByASkillOfASampleUnit) {
  std::set<std::int32_t> found;
  for (const auto& [what, ids] : Requests()) found.insert(ids.begin(), ids.end());
  struct wanted_t {
    std::int32_t id;
    const char* what;
  };
  const wanted_t wanted[] = {
      {12, "plain hit"},        {493, "status cloud"},    {481, "explosion"},         {110, "fire ball"},
      {97, "ground flames"},    {59, "tornado"},          {508, "critical hit"},      {102, "thunder"},
      {190, "ice needles"},     {194, "sword skill"},     {322, "heavy impact"},      {69, "arrow"},
      {578, "poison bubbles"},  {557, "cut-in"},          {348, "heal"},              {278, "set trap"},
      {203, "knife slash"},     {196, "light pillar"},    {244, "fire storm"},        {208, "falling strike"},
      {13, "blue flash"},       {264, "fire explosion"},  {23, "area healing"},       {445, "talisman hold"},
      {19, "bow arrow"},        {29, "green poison"},     {78, "fireball"},           {388, "ring spiral"},
  };
  for (const wanted_t& effect : wanted)
    EXPECT_EQ(found.count(effect.id), 1u) << "no sample skill asks for effect " << effect.id << " (" << effect.what
                                          << ")";
}

// The showcased effects belong to the units meant to show them: the player's weapon and spells
// (iceberg, curse rain, the capture's sparks), the healer companion, and two different enemies.
TEST_F(SampleSkillEffects, EachUnitAsksForTheEffectsItShows) {
  const std::string weapon = "weapon swing";
  const std::string player = Hex(kPlayer) + " ";
  const std::string healer = Hex(21) + " ";
  const std::string cave_rat = Hex(0x21000101) + " ";
  const std::string cave_bat = Hex(0x21000180) + " ";
  const std::pair<std::int32_t, const std::string*> owners[] = {
      {13, &weapon},  {264, &weapon}, {445, &weapon},  {388, &weapon},   {425, &player}, {422, &player},
      {604, &player}, {19, &healer},  {23, &healer},   {29, &cave_rat}, {78, &cave_bat},
  };
  const auto requests = Requests();
  for (const auto& [id, owner] : owners) {
    bool asked = false;
    for (const auto& [what, ids] : requests) asked = asked || (what.rfind(*owner, 0) == 0 && ids.count(id) != 0);
    EXPECT_TRUE(asked) << "\"" << *owner << "\" asks for no effect " << id;
  }
}

// The companion's bow flies for a set time along an arc: its row gives both, or the arrow would land
// at once along the ground.
TEST_F(SampleSkillEffects, TheBowRowGivesTheFlightTimeAndTheArc) {
  bool found = false;
  for (std::int32_t key = 0; key < 256; ++key) {
    const auto* record = velkor::find_by_key<velkor::Interface::effectinf_t>(key);
    if (record == nullptr || record->effect_id != 19) continue;
    found = true;
    EXPECT_GT(record->param1, 0.0f) << "bow row " << key;
    EXPECT_GT(record->param2, 0.0f) << "bow row " << key;
  }
  EXPECT_TRUE(found);
}

// The fire skill's ball lands in flames: one motion asks for both.
TEST_F(SampleSkillEffects, TheFireBallAndItsFlamesComeFromOneMotion) {
  bool both = false;
  for (const auto& [what, ids] : Requests()) both = both || (ids.count(110) != 0 && ids.count(97) != 0);
  EXPECT_TRUE(both);
}

// The casters placed on the first floor carry the bombs, the storm, the great spells and the
// showcase's spells: each of their skills asks for its own effect, so all are met in the first
// fight.
TEST_F(SampleSkillEffects, TheCastersAskForTheBombsTheStormAndTheGreatSpells) {
  const act::motion_map_t motions = act::read_motion_file(GetResourcePathA(4, "btMotion"));
  const std::pair<std::int32_t, std::set<std::int32_t>> casters[] = {
      {0x21000105, {211, 212, 88}},   // lime bomb, sheena bomb, crush storm
      {0x21000106, {425, 424, 345}},  // iceberg, galaxy ball, dark magic
      // red flurry, curse rain, fortune, star burst, kyper whirl, binding rings, whirlwind, fatal hit,
      // frying pan, ring stack
      {0x21000172, {722, 422, 726, 590, 466, 604, 35, 330, 95, 651}},
      // fire pillar, fire rain, grand energy burst, smoke cloud, smoke blast, fire rings, crush
      // diamond, riser circle
      {0x21000173, {727, 728, 387, 4, 285, 680, 411, 423}},
  };
  for (const auto& [race, wanted] : casters) {
    const info::masterinf_t* mastery = info::find_masterinf(race);
    ASSERT_NE(mastery, nullptr) << Hex(race);
    std::set<std::int32_t> found;
    for (const info::masterinf_t::entry_t& entry : mastery->entries) {
      const info::skillinf_t* skill = entry.skill_id != 0 ? info::find_skillinf(entry.skill_id) : nullptr;
      if (skill == nullptr) continue;
      const act::motion_t* motion =
          act::find_motion(motions, static_cast<std::uint32_t>(MotionOf(*skill)), static_cast<std::uint32_t>(race));
      if (motion != nullptr) {
        const std::set<std::int32_t> ids = RequestedEffects(*motion);
        found.insert(ids.begin(), ids.end());
      }
    }
    EXPECT_EQ(found, wanted) << Hex(race);
  }
}

// The player casts the iceberg, the curse rain and the capture from the battle's camp: each is a
// spell of the player's own mastery whose MP the player has at the start, and whose motion
// the player's race finds, or the skill would play nothing.
TEST_F(SampleSkillEffects, ThePlayersSpellsAreCastableAndFindTheirMotions) {
  constexpr std::int32_t kStartingMp = 20;
  const act::motion_map_t motions = act::read_motion_file(GetResourcePathA(4, "btMotion"));
  const info::masterinf_t* mastery = info::find_masterinf(kPlayer);
  ASSERT_NE(mastery, nullptr);
  for (const std::int32_t id : {kIceberg, kCurseRain, kBindingRing}) {
    SCOPED_TRACE(Hex(id));
    bool learned = false;
    for (const info::masterinf_t::entry_t& entry : mastery->entries)
      learned = learned || (entry.skill_id == id && entry.from <= 1 && entry.to >= 1);
    EXPECT_TRUE(learned) << "not learned from the first level";
    const info::skillinf_t* skill = info::find_skillinf(id);
    ASSERT_TRUE(skill != nullptr && skill->id == id);
    EXPECT_GT(skill->mp_cost, 0);
    EXPECT_LE(skill->mp_cost, kStartingMp);
    EXPECT_NE(skill->flags_85 & 0x01, 0) << "a spell, which silence seals";
    EXPECT_NE(act::find_motion(motions, static_cast<std::uint32_t>(MotionOf(*skill)), static_cast<std::uint32_t>(kPlayer)),
              nullptr);
    EXPECT_FALSE(info::equal_range_skillinf(id | 0x800000).empty()) << "no effect record";
    EXPECT_FALSE(get_bt_text(1, id).empty());
  }
}

// The Binding Ring captures the Cave Rat: the rat's capture record yields a race that can join,
// the ring's effect is a capture whose hit check is the roll itself, so its mark, the capture
// sparks, plays only over a rat it captured, and a weakened rat is the likelier catch.
TEST_F(SampleSkillEffects, TheBindingRingCapturesAWeakenedCaveRatUnderItsSparks) {
  constexpr std::int32_t kCaveRat = 0x21000101;
  constexpr std::int32_t kCaptureKind = 11;
  const auto effects = info::equal_range_skillinf(kBindingRing | 0x800000);
  ASSERT_EQ(std::distance(effects.begin(), effects.end()), 1);
  EXPECT_EQ(effects.begin()->effect_kind, kCaptureKind);
  EXPECT_TRUE(logic::needs_hit_check(*effects.begin())) << "without it the sparks play over a rat that got away";

  const info::captureinf_t* record = info::find_captureinf(kCaveRat);
  ASSERT_NE(record, nullptr);
  const logic::capture_values_t values = logic::capture_values(*record);
  EXPECT_NE(info::find_unitinf(values.race), nullptr) << "the yielded race " << Hex(values.race) << " cannot join";
  EXPECT_GE(values.certain, 1);
  const double weakened = logic::capture_chance(*record, 1, 1.0, 10.0);
  const double healthy = logic::capture_chance(*record, 1, 10.0, 10.0);
  EXPECT_GT(healthy, 0.0);
  EXPECT_GT(weakened, healthy);
  EXPECT_LT(weakened, 1.0) << "a capture is sure only after some attempts";
}

// The Magma Heart's figure is the lava pool itself: an effect figure of the held id 685, which
// the figure's holder keeps, moves with the unit and deletes with it.
TEST_F(SampleSkillEffects, TheMagmaHeartsFigureIsTheHeldLavaPool) {
  const auto* actor = velkor::find_by_key<velkor::Interface::actorinf_t>(0x21000173);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->figure_kind, 'E');
  EXPECT_EQ(actor->image_number, 685);
  EXPECT_GT(actor->size_factor, 0.0f);
}

// The weapon's two swing motions play only when the player's plain attack swings twice: a skill
// whose byte 0x54 has bit 7 set swings twice for a unit holding passive 64, which the sample
// sword gives its wearer; the plain swing's motion is the one the two swings replace.
TEST_F(SampleSkillEffects, ThePlayersPlainAttackSwingsTwiceWithTheSampleSword) {
  constexpr std::int32_t kDoubleSwingPassive = 64;
  constexpr std::int32_t kPlainSwingMotion = 0x23000001;
  const info::masterinf_t* mastery = info::find_masterinf(kPlayer);
  ASSERT_NE(mastery, nullptr);
  const info::skillinf_t* attack = info::find_skillinf(mastery->entries[0].skill_id);
  ASSERT_NE(attack, nullptr);
  EXPECT_NE(attack->flags_84 & 0x80, 0) << "the plain attack may swing twice";
  EXPECT_EQ(MotionOf(*attack), kPlainSwingMotion);
  bool doubled = false;
  for (const info::passiveinf_t& record : info::equal_range_passiveinf(kWeapon))
    doubled = doubled || (record.kind == kDoubleSwingPassive && record.required_id == 0);
  EXPECT_TRUE(doubled) << "the sample sword lets its wearer swing twice";
}

}  // namespace sample_skill_effects_test
