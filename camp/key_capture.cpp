/*
 * Forwards both key questions to the data layer unchanged, keeping no key list here.
 */
#include "camp/key_capture.h"

#include "data/keys/bindable_keys.h"

namespace velkor::camp {

int classify_captured_key(unsigned virtual_key) { return data::classify_bindable_key(virtual_key); }

std::size_t unbindable_key_count() { return data::unbindable_key_count(); }

}  // namespace velkor::camp
