#pragma once
// The sample figure's texture, "mesh\figure.png": both of its materials name it (the cloth as
// "figure#cloth.png"), so it is a light woven pattern with a darker rim that each material's
// colour tints.
#include "tools/sample_art/canvas.h"

namespace sample_art {

inline constexpr int kFigureTextureSize = 64;

Canvas FigureTexture();

}  // namespace sample_art
