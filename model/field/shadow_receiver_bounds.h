#pragma once
// The receiver box of the shadow maps: the model-space box of every "@receiver" subset of the
// field's model.
class CFieldMap;
class CModel;
struct D3DMesh;
struct D3DXFRAME;
struct SFieldShadow;
struct SModelSubset;

// The subset walk's visitor with a box (min x, y, z, max x, y, z) as context: widens it by the
// vertices of every "@receiver" subset of the opaque and mask groups (a skinned container's
// bind pose). Always goes on.
int ShadowReceiverBoundsVisitor(CModel* model, D3DXFRAME* frame, D3DMesh* mesh, SModelSubset* subset, void* box);

// Starts the box empty (+largest float, -largest float) and widens it by the map's model.
void ComputeShadowReceiverBox(SFieldShadow& shadow, CFieldMap* map);
