#pragma once
// The paths of effect resources by kind and name, worked out once per name while the program
// folder stays the same: particles ask for the same few textures thousands of times a second, and
// effects such as the iceberg look their field model up by name each time one starts.

// The path of effect resource `name` of resource `kind` as EffectResourcePath gives it, or null
// when the name is refused (logged under `caller` each time, as EffectResourcePath does). For the
// kinds an effect names, 19 to 27, whose paths hang on the program folder and the name alone (no
// fallback kind is tried by a file's presence). Kept until the program folder changes; past the
// most names kept, valid until the next call.
const char* KeptEffectResourcePath(const char* caller, int kind, const char* name);

// The path of effect texture `name` (kind 19), as above.
const char* EffectTexturePath(const char* name);
