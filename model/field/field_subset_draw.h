#pragma once
// The draw and per-frame callbacks of field subsets: options turned into device state for the
// pass being drawn, and see-through fading of occluders.
#include "model/instance/model_subset.h"

class CModel;
struct D3DMesh;

// Ordinary field subsets; also the inner draw of fading subsets. Returns 1.
int DrawFieldSubset(CModel* model, D3DXFRAME* frame, D3DMesh* container, SModelSubset* subset, void* passContext);
// The material drawn with the mesh's DrawSubset alone ("@clip"). Returns 1.
int DrawSubsetPlain(CModel* model, D3DXFRAME* frame, D3DMesh* container, SModelSubset* subset, void* passContext);
// "@trans" subsets: a faded one is drawn blended, an opaque occluder after a depth pre-pass.
int DrawFadeSubset(CModel* model, D3DXFRAME* frame, D3DMesh* container, SModelSubset* subset, void* passContext);
// "@trans" subsets each frame: alpha toward the lowest value while the subset hides the focus
// point from the camera, back to 1 otherwise, at 2 per second. Returns 1.
HRESULT UpdateFadeSubset(CModel* model, D3DXFRAME* frame, D3DMesh* container, SModelSubset* subset, void* context,
                         double frameTime);

// The texture an "@anime" subset shows at `clock`: frame floor(n x clock / speed) mod n.
size_t AnimeFrameAt(size_t frames, double clock, float speed);
// The fading step: toward `minimum` while hidden, toward 1 otherwise, by 2 x dt.
float NextFadeAlpha(float alpha, float minimum, bool hidden, double frameTime);
