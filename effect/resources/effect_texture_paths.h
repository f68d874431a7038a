#pragma once
// The paths of effect textures by name, worked out once per name while the program folder stays
// the same: particles ask for the same few textures thousands of times a second.

// The path of effect texture `name`, or null when the name is refused (logged each time, as
// EffectResourcePath does). Valid until the next call.
const char* EffectTexturePath(const char* name);
