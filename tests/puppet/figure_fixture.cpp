/*
 * Builds the small frame tree that attach-point tests look things up in. Frames are made one by
 * one through the model's own allocation hooks, linked by child and sibling pointers, and only
 * then updated from the root, because the update has to reach every frame. The returned pointer
 * releases the whole object with its last owner.
 */
#include "tests/puppet/figure_fixture.h"

#include <numbers>

#include "model/object/allocate_hierarchy.h"

namespace puppet_test {

namespace {

D3DFrame* new_frame(const char* name, const D3DXMATRIX& transform) {
  AllocateHierarchy hooks(nullptr);
  D3DXFRAME* frame = nullptr;
  if (FAILED(hooks.CreateFrame(name, &frame))) return nullptr;
  frame->TransformationMatrix = transform;
  return static_cast<D3DFrame*>(frame);
}

D3DXMATRIX identity() {
  D3DXMATRIX matrix;
  D3DXMatrixIdentity(&matrix);
  return matrix;
}

D3DXMATRIX hand_transform() {
  D3DXMATRIX scaling, turn, lift;
  D3DXMatrixScaling(&scaling, 2.0f, 2.0f, 2.0f);
  D3DXMatrixRotationY(&turn, std::numbers::pi_v<float> / 2.0f);
  D3DXMatrixTranslation(&lift, 0.0f, 1.0f, 0.0f);
  // D3DX multiplies row vectors, so the leftmost matrix acts first: (1, 0, 0) is scaled to (2, 0,
  // 0), turned to (0, 0, -2) and lifted to (0, 1, -2). The lift comes last and is therefore not
  // scaled.
  return scaling * turn * lift;
}

}  // namespace

std::shared_ptr<D3DObject> make_figure() {
  std::shared_ptr<D3DObject> figure(new D3DObject(), [](D3DObject* object) { object->Release(); });
  D3DXMATRIX moved, flat;
  D3DXMatrixTranslation(&moved, 1.0f, 2.0f, 3.0f);
  D3DXMatrixScaling(&flat, 0.0f, 1.0f, 1.0f);
  D3DFrame* root = new_frame("Root", moved);
  figure->rootFrame = root;
  D3DFrame* arm = new_frame("Arm", identity());
  D3DFrame* hand = new_frame("R_HAND", hand_transform());
  D3DFrame* tip = new_frame("R_Tip", identity());
  root->pFrameFirstChild = arm;
  arm->pFrameFirstChild = new_frame("L_Tip", identity());
  // Siblings share a parent, so the hand, R_Tip and Flat are all children of the root, not of the
  // arm.
  arm->pFrameSibling = hand;
  hand->pFrameSibling = tip;
  tip->pFrameSibling = new_frame("Flat", flat);
  const D3DXMATRIX world = identity();
  // With the root at (1, 2, 3), the hand's origin ends at (1, 3, 3).
  D3DObject::UpdateFrames(root, &world);
  return figure;
}

const D3DFrame* frame_named(const D3DObject& figure, const char* name) {
  // The cast holds because every frame of the figure came from the hooks as a D3DFrame; a null
  // result stays null.
  return static_cast<const D3DFrame*>(D3DXFrameFind(figure.rootFrame, name));
}

}  // namespace puppet_test
