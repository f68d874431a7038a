#pragma once
class CFieldMap;

// Advances the global model clock by `dt` and draws every visible model with `map`'s lighting
// context (the first field map when null), their skins made inside one batch; then the
// sub-layer ranges are brought up to date. Returns 0.
int DrawModels(CFieldMap* map, double dt);
