#pragma once
// A delayed effect sound: waits in the effect list for its delay, then plays once (unless its
// name is claimed by then) and finishes. It keeps the volume percent in force when it was asked
// for, so a sound delayed from inside an effect's update plays at that effect's volume.
#include <string>

#include "effect/effect.h"

namespace efEffect {

class CSoundEffect : public CEffect {
 public:
  CSoundEffect(const char* name, int volumePercent, double delay);

  // Plays or finds the name claimed; false in every case.
  bool Update(double dt) override;

  std::string name;
  int volumePercent;
};

}  // namespace efEffect
