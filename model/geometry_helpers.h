#pragma once
// Small pieces of 3D math shared by the models, the field renderer, the billboards and the walk
// collision. Single precision with Direct3D's conventions (row vectors, left-handed) unless a
// function says otherwise.
#include "platform/gfx/math/d3dx_math.h"

// The rotation that turns the unit vector `from` into the unit vector `to` about their common
// perpendicular; for parallel or opposite vectors it turns about (0, 1, 0) x from (or
// (0, 0, 1) x from) by 0 or pi.
D3DXMATRIX* RotationFromTo(D3DXMATRIX* out, const D3DXVECTOR3* from, const D3DXVECTOR3* to);

// A rotation that turns `fromDirection` into `toDirection` and then the turned `fromUp` into
// `toUp`. All four are unit vectors.
D3DXMATRIX* AlignRotation(D3DXMATRIX* out, const D3DXVECTOR3* fromDirection,
                          const D3DXVECTOR3* fromUp, const D3DXVECTOR3* toDirection,
                          const D3DXVECTOR3* toUp);

// The unit part of `v` perpendicular to the unit normal `n`; when `v` has none, the part of
// (0, 1, 0), or failing that of (0, 0, 1).
D3DXVECTOR3* PerpendicularUnit(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXVECTOR3* n);

// Whether `p` lies inside the triangle a b c or on its edges, looking only at x and z. A
// triangle without area contains nothing.
bool PointInTriangleXZ(const D3DXVECTOR3* p, const D3DXVECTOR3* a, const D3DXVECTOR3* b,
                       const D3DXVECTOR3* c);

// The closest points of the infinite lines p0 + s (p1 - p0) and q0 + t (q1 - q0), with their
// parameters. For parallel lines (false) s = D1 . (p0 - q0) / D1 . D1 and
// t = D2 . (p0 - q0) / D2 . D2, with D1 = p1 - p0 and D2 = q1 - q0, and the points are still
// written; a line of no length counts as parallel and its parameter is not a number.
bool ClosestPointsOfLines(D3DXVECTOR3* onLine1, D3DXVECTOR3* onLine2, float* s, float* t,
                          const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* q0,
                          const D3DXVECTOR3* q1);

// The angle of `v` in the X-Z plane, from +X towards +Z, in [0, 2 pi); computed in double.
double AngleXZ(const D3DXVECTOR3* v);
