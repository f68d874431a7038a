#pragma once
// Whether mesh copies keep a vertex declaration (vertex shaders 2.0 usable: shaders switched on
// and the device's vertex shader version at least 2.0) or are made from an FVF code.
bool MeshCopiesKeepDeclaration();
