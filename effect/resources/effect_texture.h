#pragma once
// An effect's texture by name: "bmp\effect\<name>.png" unless the name begins with a backslash.
class D3DTexture;

// Fills `slot` with one reference: the loaded texture of that path, else a new one made at the
// field's reduced size. False (slot null) when it cannot be loaded; a missing file is reported
// once (missing_effect_files.h) and not searched for again until ForgetAbsentEffectTextures.
bool LoadEffectTexture(D3DTexture** slot, const char* name);
// Absent files are searched for anew (the effect list's clear calls it: a new scene may bring
// the file).
void ForgetAbsentEffectTextures();
// Drops the slot's reference and clears it. A texture whose last user this was stays loaded for
// a while, so the next effect asking for that name finds it.
void ReleaseEffectTexture(D3DTexture** slot);
