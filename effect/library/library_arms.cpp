/*
 * Runs two set-up steps that some effects lean on, then passes one table to each family's
 * registration function in turn and folds the answers into a single bool. The ids themselves live
 * with the families; the petal families, for instance, hand a constant list to RegisterArmList. A
 * refusal does not stop the run: the remaining families still register, and the caller learns of
 * it from the final result. The table is the one thing all the registration calls share.
 */
#include "effect/library/library_arms.h"

#include "effect/billboard/shatter_triangles.h"
#include "effect/model/billboard_camera.h"
#include "effect/resources/billboard_view.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/auras/aria.h"
#include "effect/library/arrows/arrow_arms.h"
#include "effect/library/auras/aura_rings.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/fire/bolt_arms.h"
#include "effect/library/status/bubbles.h"
#include "effect/library/bursts/combo.h"
#include "effect/library/cut_in/cut_in.h"
#include "effect/library/hits/down_hit.h"
#include "effect/library/auras/drain_upper_arms.h"
#include "effect/library/elements/element_arms.h"
#include "effect/library/auras/enchant.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/fire/fire_arms.h"
#include "effect/library/fire/flame_arms.h"
#include "effect/library/fire/ground_fire.h"
#include "effect/library/heal/heal.h"
#include "effect/library/heal/healing.h"
#include "effect/library/hits/hit_impact_arms.h"
#include "effect/library/character_skills/ibuki_skill.h"
#include "effect/library/ice/ice_arms.h"
#include "effect/library/beams/laser_curse.h"
#include "effect/library/auras/magic_square.h"
#include "effect/library/status/poison_blood.h"
#include "effect/library/beams/railgun.h"
#include "effect/library/rotating/rotate_hit_arms.h"
#include "effect/library/character_skills/knife_skill.h"
#include "effect/library/character_skills/light_pillars.h"
#include "effect/library/rotating/rotate_attacks.h"
#include "effect/library/character_skills/ostrelan_strike.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/spawners/spark_arms.h"
#include "effect/library/status/status_marks.h"
#include "effect/library/wind/wind_stone_arms.h"
#include "effect/library/character_skills/sword_skill.h"
#include "effect/library/thrusts/thrust3_strikes.h"
#include "effect/library/thrusts/thrust_hit_arms.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/hits/upper_hit_arms.h"
#include "effect/library/seals/markers.h"
#include "effect/library/trap/trap_arms.h"
#include "effect/library/bursts/light_launch_arms.h"
#include "effect/library/hits/shear_hits.h"
#include "effect/library/hits/slash_glows.h"
#include "effect/library/fire/fire_storm.h"
#include "effect/library/character_skills/god_power.h"
#include "effect/library/character_skills/skill_strike_arms.h"
#include "effect/library/character_skills/knife_slash_series.h"
#include "effect/library/flashes/hit_flashes.h"
#include "effect/library/popups/popup.h"
#include "effect/library/heal/cure_revival.h"
#include "effect/library/heal/area_healing.h"
#include "effect/library/bursts/elemental_explosion.h"
#include "effect/library/petals/petal_showers.h"
#include "effect/library/arrows/projectile.h"
#include "effect/library/talismans/talismans.h"
#include "effect/library/wind/reppa.h"
#include "effect/library/talismans/fire_spear.h"
#include "effect/library/petals/petal_blades.h"
#include "effect/library/seals/ground_seals.h"
#include "effect/library/trap/trap_marker.h"
#include "effect/library/status/poison_cloud.h"
#include "effect/library/wind/whirlwind.h"
#include "effect/library/status/status_smoke.h"
#include "effect/library/status/smoke_spiral.h"
#include "effect/library/status/ring_marks.h"
#include "effect/library/bursts/kyper.h"
#include "effect/library/fire/fireball.h"
#include "effect/library/crush/impact_field_arms.h"
// Frying pan, galaxy ball, element beams, capture rings and resonance.
#include "effect/library/hits/morning_shot.h"
#include "effect/library/status/capture_rings.h"
#include "effect/library/large_spells/resonance.h"
#include "effect/library/large_spells/galaxy_ball.h"
#include "effect/library/beams/byako.h"
#include "effect/library/elements/element_rows.h"
#include "effect/library/bombs/sheena_bomb.h"
// Iceberg, catastrophe and tempest, magma pool and energy ball.
#include "effect/library/ice/iceberg.h"
#include "effect/library/large_spells/catastrophe.h"
#include "effect/library/large_spells/magma_pool.h"
#include "effect/library/large_spells/riser_circle.h"
#include "effect/library/wind/wind_whorls.h"
// Beam skill, fortune and star burst, dark magic.
#include "effect/library/character_skills/azusa_skill.h"
#include "effect/library/large_spells/fortune.h"
#include "effect/library/large_spells/dark_magic.h"
#include "effect/library/fire/fire_pillar.h"
#include "effect/library/large_spells/curse_rain.h"
#include "effect/library/large_spells/world_end.h"
#include "effect/library/wind/wind_column.h"
#include "effect/library/petals/maple_storm.h"

namespace efEffect {

// The table is borrowed for the length of the call and no reference to it is kept here. A false
// result does not mean an empty table: nothing is rolled back here, so families that registered
// before or after the refusal are left as they are. A new family needs its header included above
// and one more line of the same form below.
bool RegisterEffectLibraryArms(CEffectArmTable& arms) {
  // The ice crystals break into flying triangles.
  InstallShatterTriangles();
  // Models that face the camera (world end's ring) turn with the camera the billboards see.
  efEffect::set_billboard_camera_direction_source([] { return GetBillboardView().direction; });
  // Starts true because the result is an AND over the families: one refusal turns it false, and no
  // later success can turn it back.
  bool registered = true;
  // The call stands to the left of && so that it runs even when registered is already false. The
  // other way round, short-circuiting would skip each family after the first refusal and leave its
  // effects without arms. Say this call returns false: registered becomes false,
  // RegisterAuraRingArms still runs and returns true, and true && false keeps the result false.
  registered = RegisterBillboardSpawnerArms(arms) && registered;
  registered = RegisterAuraRingArms(arms) && registered;
  // The trailing && registered carries earlier refusals forward. With a plain assignment, a false
  // from this family would be overwritten by a true from the next one, and the caller would be
  // told that all went well.
  registered = RegisterSparkArms(arms) && registered;
  registered = RegisterElementArms(arms) && registered;
  registered = RegisterDrainUpperArms(arms) && registered;
  registered = RegisterFlameArms(arms) && registered;
  registered = RegisterBoltArms(arms) && registered;
  registered = RegisterFireArms(arms) && registered;
  registered = RegisterSmokeEmitterArms(arms) && registered;
  registered = RegisterExplosionArms(arms) && registered;
  registered = RegisterStatusMarkArms(arms) && registered;
  registered = RegisterMagicSquareArms(arms) && registered;
  registered = RegisterWindStoneArms(arms) && registered;
  registered = RegisterThunderArms(arms) && registered;
  registered = RegisterRailgunArms(arms) && registered;
  registered = RegisterLaserCurseArms(arms) && registered;
  registered = RegisterSwordSkillArms(arms) && registered;
  registered = RegisterIceArms(arms) && registered;
  registered = RegisterHitImpactArms(arms) && registered;
  registered = RegisterUpperHitArms(arms) && registered;
  registered = RegisterThrustHitArms(arms) && registered;
  registered = RegisterPoisonBloodArms(arms) && registered;
  registered = RegisterArrowArms(arms) && registered;
  registered = RegisterHitThrust3Arms(arms) && registered;
  registered = RegisterIbukiSkillArms(arms) && registered;
  registered = RegisterDownHitArms(arms) && registered;
  registered = RegisterHealArms(arms) && registered;
  registered = RegisterEnchantArms(arms) && registered;
  registered = RegisterComboArms(arms) && registered;
  registered = RegisterAriaArms(arms) && registered;
  registered = RegisterHealingArms(arms) && registered;
  registered = RegisterGroundFireArms(arms) && registered;
  registered = RegisterBubbleArms(arms) && registered;
  registered = RegisterCutInArms(arms) && registered;
  registered = RegisterRotateHitArms(arms) && registered;
  // The folded result is the same in whatever order these lines stand. Order could matter only
  // where two families claim the same id, so a new family should bring ids that no other one uses.
  registered = RegisterMarkerArms(arms) && registered;
  registered = RegisterTrapArms(arms) && registered;
  registered = RegisterLightLaunchArms(arms) && registered;
  registered = RegisterShearHitArms(arms) && registered;
  registered = RegisterSlashGlowArms(arms) && registered;
  registered = RegisterFireStormArms(arms) && registered;
  registered = RegisterGodPowerArms(arms) && registered;
  registered = RegisterSkillStrikeArms(arms) && registered;
  registered = RegisterKnifeSlashSeriesArms(arms) && registered;
  registered = RegisterKnifeSkillArms(arms) && registered;
  registered = RegisterLightPillarArms(arms) && registered;
  registered = RegisterRotateAttackArms(arms) && registered;
  registered = RegisterFallingStrikeArms(arms) && registered;
  registered = RegisterHitFlashArms(arms) && registered;
  registered = RegisterPopupArms(arms) && registered;
  registered = RegisterCureRevivalArms(arms) && registered;
  registered = RegisterAreaHealingArms(arms) && registered;
  registered = RegisterElementalExplosionArms(arms) && registered;
  // Takes ids 392 and 393 as well as 714 to 717, so a family's ids need not form one unbroken
  // range. Before giving an effect a new id, look through the lists of all the families and not
  // just the neighbouring numbers.
  registered = RegisterPetalShowerArms(arms) && registered;
  registered = RegisterProjectileArms(arms) && registered;
  registered = RegisterTalismanArms(arms) && registered;
  registered = RegisterReppaArms(arms) && registered;
  registered = RegisterFireSpearArms(arms) && registered;
  // Takes ids 589, 592, 594, 596 and 597. The 595 in the middle is not free:
  // RegisterMapleStormArms claims it further down.
  registered = RegisterPetalBladeArms(arms) && registered;
  registered = RegisterHeldSealArms(arms) && registered;
  registered = RegisterTrapMarkerArms(arms) && registered;
  registered = RegisterPoisonCloudArms(arms) && registered;
  registered = RegisterWhirlwindArms(arms) && registered;
  registered = RegisterStatusSmokeArms(arms) && registered;
  registered = RegisterSmokeSpiralArms(arms) && registered;
  registered = RegisterRingMarkArms(arms) && registered;
  registered = RegisterKyperArms(arms) && registered;
  registered = RegisterFireballArms(arms) && registered;
  registered = RegisterImpactFieldArms(arms) && registered;
  // Frying pan, galaxy ball, element beams, capture rings and resonance.
  registered = RegisterMorningShotArms(arms) && registered;
  registered = RegisterCaptureArms(arms) && registered;
  registered = RegisterResonanceArms(arms) && registered;
  registered = RegisterGalaxyBallArms(arms) && registered;
  registered = RegisterByakoArms(arms) && registered;
  registered = RegisterElementRowArms(arms) && registered;
  registered = RegisterSheenaBombArms(arms) && registered;
  // Iceberg, catastrophe and tempest, magma pool and energy ball.
  registered = RegisterIcebergArms(arms) && registered;
  registered = RegisterCatastropheArms(arms) && registered;
  registered = RegisterMagmaPoolArms(arms) && registered;
  registered = RegisterRiserCircleArms(arms) && registered;
  registered = RegisterWindWhorlArms(arms) && registered;
  // Beam skill, fortune and star burst, dark magic.
  registered = RegisterAzusaSkillArms(arms) && registered;
  registered = RegisterFortuneArms(arms) && registered;
  registered = RegisterDarkMagicArms(arms) && registered;
  registered = RegisterFirePillarArms(arms) && registered;
  registered = RegisterCurseRainArms(arms) && registered;
  // Takes ids 419 and 420. The ring of this effect reads the camera direction source, which is
  // installed at the top of this function, so the source is already in place when these arms enter
  // the table.
  registered = RegisterWorldEndArms(arms) && registered;
  registered = RegisterWindColumnArms(arms) && registered;
  // Takes id 595 alone. The storm calls the fire pillar and the maple burst directly as functions
  // and not through their ids, so it does not rely on those families having been registered before
  // it.
  registered = RegisterMapleStormArms(arms) && registered;
  // True only when each call above returned true. The bool does not tell which family was refused
  // or how many were; the log entry of each refusal is the place to look.
  return registered;
}

}  // namespace efEffect
