/*
 * Makes the single "Camp" slot on the first call and reads the running system from its body.
 */
#include "camp/system/camp_process.h"

namespace velkor::camp {

camp_process_t& camp_process() {
  static camp_process_t slot("Camp");
  return slot;
}

system_t* running_camp_system() {
  camp_process_t& slot = camp_process();
  if (slot.body == nullptr) return nullptr;
  return static_cast<system_t*>(slot.body->core);
}

}  // namespace velkor::camp
