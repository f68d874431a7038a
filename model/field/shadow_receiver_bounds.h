#pragma once
// The receiver box of the shadow maps: the model-space box of every "@receiver" subset of the
// field's model.
class CFieldMap;
struct SFieldShadow;

// Starts the box empty (+largest float, -largest float) and widens it by the map's model.
void ComputeShadowReceiverBox(SFieldShadow& shadow, CFieldMap* map);
