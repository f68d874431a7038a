#pragma once
// The key-configuration menu's first look at a captured key: some keys can never be bound.
#include <cstddef>

namespace velkor::camp {

// -1 for keys that end the capture (no key, 0xf4), 0 for keys that may not be bound (Esc,
// the lock and system keys, function keys, browser and media keys, mouse buttons, IME keys),
// 1 for every other key, which the key bindings then look up.
int classify_captured_key(unsigned virtual_key);

// How many codes the unbindable list holds, duplicates included.
std::size_t unbindable_key_count();

}  // namespace velkor::camp
