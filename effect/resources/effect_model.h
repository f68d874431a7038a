#pragma once
// An effect's X model by name: "mesh\obj\<name>.x", else "mesh\enemy\<name>.x".
class D3DObject;

// Fills `slot` with one reference. With a key, a model already registered under the key is
// shared, and a newly loaded one is registered under it. False (slot null) on failure.
bool LoadEffectModel(D3DObject** slot, const char* name, const char* key);
// Empties `slot`; a named model whose last user this was stays loaded a while for the next
// effect that asks for it.
void ReleaseEffectModel(D3DObject** slot);
