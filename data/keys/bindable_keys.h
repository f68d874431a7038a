#pragma once
// Keys that the key configuration never takes: some end a key capture, others may not be bound.

namespace velkor::data {

// -1 for keys that end the capture (no key, 0xf4), 0 for keys that may not be bound (Esc,
// the lock and system keys, function keys, browser and media keys, mouse buttons, IME keys),
// 1 for every other key, which the key bindings then look up.
int classify_bindable_key(unsigned virtual_key);

// How many codes the unbindable list holds, duplicates included.
unsigned unbindable_key_count();

}  // namespace velkor::data
