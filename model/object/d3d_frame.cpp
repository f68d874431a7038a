/*
 * Builds a frame that owns its name, with both matrices identity.
 */
#include "model/object/d3d_frame.h"

D3DFrame::D3DFrame(const char* name) : D3DXFRAME{} {
  if (name) {
    nameText_ = name;
    Name = nameText_.data();
  }
  D3DXMatrixIdentity(&TransformationMatrix);
  D3DXMatrixIdentity(&combined);
}
