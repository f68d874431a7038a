#pragma once
// The "EffTest" process: the host of the effect test scene on the process stack.
#include "scene3d/brannit/eff_test.h"
#include "scene3d/brannit/game_proc.h"

namespace brannit {

using CEffTestProc = CGameProc<CEffTest>;

inline constexpr char kEffTestName[] = "EffTest";

// A new process, pushed beneath the scenario player, held by its reference count (Release
// deletes it); it writes itself into `instance_slot` and clears it when it goes.
CEffTestProc* CreateEffTestProcess(CProcess** instance_slot);

}  // namespace brannit
