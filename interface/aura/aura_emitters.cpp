/*
 * Holds the one shared set of emitters, whose functions start out empty.
 */
#include "interface/aura/aura_emitters.h"

namespace velkor::Interface {

aura_emitters_t& aura_emitters() {
  static aura_emitters_t emitters;
  return emitters;
}

}  // namespace velkor::Interface
