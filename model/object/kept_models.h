#pragma once
// Named models whose last user lets go stay loaded for a while, so that an effect started again
// (a crush storm cast twice) finds its model by name instead of parsing the file each time. The
// set is bounded by count, oldest out first. What it keeps belongs to the device generation it
// was kept in and is let go once that moves on; ShutdownModelObjects lets go of the whole set
// before it releases every model.
#include <cstddef>

class D3DObject;

inline constexpr size_t kKeptModelLimit = 8;

// Takes over one reference to `model` (null is ignored). The reference is dropped at once while
// others still hold the model, or when no name lookup could find it again; otherwise the model is
// kept, letting go of the oldest kept one when the set is full.
void ReleaseKeepingModel(D3DObject* model);
// Lets go of everything kept when the device generation has moved on since it was kept.
void ForgetKeptModelsOfOldDevices();
// Lets go of every kept model.
void ClearKeptModels();

size_t KeptModelCount();
