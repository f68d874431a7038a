#pragma once
// One ARGB vertex colour over every mesh container of a model object. A mesh without colours
// gets them first; the colour becomes the colour a later alpha scales.
#include <cstdint>

#include "platform/gfx/d3d9/hresult.h"

class D3DObject;

HRESULT SetObjectVertexColour(D3DObject* object, uint32_t argb);
