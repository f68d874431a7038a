#pragma once
// What the render nodes of a 3D scene see: the view snapshot of the device taken once per render
// (with a serial that changes only when the view really changed) and the context of each pass.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::render {

// The device's viewport, view and projection, an identity world and view x projection x world.
struct view_capture_t {
  D3DVIEWPORT9 viewport{};
  D3DXMATRIX view;
  D3DXMATRIX projection;
  D3DXMATRIX world;
  D3DXMATRIX transform;

  view_capture_t();
  // Reads the device; values it cannot read keep what they were.
  void capture();
};

struct context_t {
  view_capture_t* view;
  int pass;
  int stamp;
  bool fog;
  // Render nodes draw their view-dependent extras only when false.
  bool alternate;
};

struct view_t {
  int serial = 1;
  D3DVIEWPORT9 viewport{};
  D3DXMATRIX transform;
  view_capture_t capture;
  float perspective[4] = {};  // fov, aspect, near, far
  D3DXVECTOR3 at{0.0f, 0.0f, 0.0f};
  float axis = 0.0f;
  float angle = 0.0f;
  float dis = 0.0f;
  D3DXVECTOR3 eye{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 up{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 forward{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 flat_forward{0.0f, 0.0f, 0.0f};

  view_t();
  // Captures the device; when view x projection or the viewport differ from the last change,
  // takes the camera the device layer stored and moves `serial` on (never to 0).
  void refresh_view();
};

extern view_t current_view;

}  // namespace velkor::render
