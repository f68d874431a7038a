#pragma once
#include "platform/gfx/d3d9/hresult.h"

class CModel;

// Switches the model's animation to the set of that name (compared without regard to case),
// cross-fading over `transition` seconds; a name the model lacks is logged.
HRESULT SetAnimationByName(CModel* model, const char* name, double transition);
