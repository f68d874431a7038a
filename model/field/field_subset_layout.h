#pragma once
// The vertex layout a field subset's drawing needs: a colour, with "@multi" a second coordinate
// set, with "@normalmap" normals and tangent frames. The mesh (the bind-pose mesh when skinned)
// is replaced by a clone only when something is added; colours that did not exist start white.
struct D3DMesh;

void ConvertFieldSubsetLayout(D3DMesh* container, bool multi, bool normalMap, bool pixelShader2);
