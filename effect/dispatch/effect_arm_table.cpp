/*
 * Keeps handlers and their read modes in two parallel arrays that share one slot per id. Register
 * fills both together, and lookups test for default ids before indexing.
 */
#include "effect/dispatch/effect_arm_table.h"

#include "vlib/log.h"

namespace efEffect {
namespace {

// Id 0 wraps to 0xFFFFFFFF and negative ids also land far above the count, so one unsigned
// comparison rejects both ends.
uint32_t ArmSlot(int32_t id) { return static_cast<uint32_t>(id) - 1u; }

}  // namespace

bool IsDefaultEffectId(int32_t id) {
  return ArmSlot(id) >= static_cast<uint32_t>(kEffectIdCount) || id == 106 || id == 108 || id == 109;
}

bool CEffectArmTable::Register(int32_t id, effect_arm_t arm, arm_reads_t reads) {
  const char* refusal = nullptr;
  // This test must come first: it keeps the slot index below within bounds.
  if (IsDefaultEffectId(id)) {
    refusal = "takes the default arm";
  } else if (arm == nullptr) {
    refusal = "has no handler";
  } else if (arms_[ArmSlot(id)] != nullptr) {
    refusal = "is registered twice";
  }
  if (refusal != nullptr) {
    LogPrintf("efEffect:RegisterEffectArm: error. effect id %d %s.", id, refusal);
    return false;
  }
  arms_[ArmSlot(id)] = arm;
  reads_[ArmSlot(id)] = reads;
  return true;
}

effect_arm_t CEffectArmTable::Find(int32_t id) const {
  return IsDefaultEffectId(id) ? nullptr : arms_[ArmSlot(id)];
}

arm_reads_t CEffectArmTable::Reads(int32_t id) const {
  return IsDefaultEffectId(id) ? arm_reads_t::as_given : reads_[ArmSlot(id)];
}

CEffectArmTable& EffectArms() {
  // Built on the first call, so registration during static initialisation finds it ready.
  static CEffectArmTable table;
  return table;
}

}  // namespace efEffect
