/*
 * Creates the effect test's process under its fixed name.
 */
#include "scene3d/brannit/eff_test_process.h"

namespace brannit {

CEffTestProc* CreateEffTestProcess(CProcess** instance_slot) { return new CEffTestProc(kEffTestName, instance_slot); }

}  // namespace brannit
