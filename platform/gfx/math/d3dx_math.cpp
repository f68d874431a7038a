// Vectors: arithmetic, transforms by a matrix and projection to and from the screen.
#include "platform/gfx/math/d3dx_math.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

// The sum is complete before it is assigned, so `out` may be `a` or `b`. The other component-wise
// functions below rely on the same order.
D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
  *out = *a + *b;
  return out;
}

D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
  *out = *a - *b;
  return out;
}

D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, float s) {
  *out = *v * s;
  return out;
}

float D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->x + a->y * b->y; }

// Saves the square root, which is enough for comparing lengths as long as the other side is
// squared too.
float D3DXVec2LengthSq(const D3DXVECTOR2* v) { return D3DXVec2Dot(v, v); }

float D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(D3DXVec2LengthSq(v)); }

// Only a length of exactly 0 takes the zero branch, which avoids 0/0. In single precision that
// includes tiny vectors whose squares underflow, such as (1e-30, 0).
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
  const float length = D3DXVec2Length(v);
  *out = length == 0.0f ? D3DXVECTOR2(0.0f, 0.0f) : D3DXVECTOR2(v->x / length, v->y / length);
  return out;
}

// `s` isn't clamped: from 1 to 3, s = 0.5 gives 2 and s = 2 runs on past the end to 5.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b, float s) {
  *out = D3DXVECTOR2(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y));
  return out;
}

// Works per component, so the result can differ from both inputs: (1, 5) and (3, 2) give (1, 2).
// With a NaN, std::min keeps its first argument, so a NaN in `a` stays and one in `b` is dropped.
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
  *out = D3DXVECTOR2(std::min(a->x, b->x), std::min(a->y, b->y));
  return out;
}

D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
  *out = D3DXVECTOR2(std::max(a->x, b->x), std::max(a->y, b->y));
  return out;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = *a + *b;
  return out;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = *a - *b;
  return out;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
  *out = *v * s;
  return out;
}

// The order of the operands sets the sign: (1, 0, 0) x (0, 1, 0) is (0, 0, 1), and swapping them
// gives (0, 0, -1). Parallel vectors give zero.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out =
      D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return D3DXVec3Dot(v, v); }

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }

// Divides by the length: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float length = D3DXVec3Length(v);
  if (length == 0.0f) {
    *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  } else {
    *out = D3DXVECTOR3(v->x / length, v->y / length, v->z / length);
  }
  return out;
}

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s) {
  *out = D3DXVECTOR3(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
  return out;
}

D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(std::min(a->x, b->x), std::min(a->y, b->y), std::min(a->z, b->z));
  return out;
}

D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(std::max(a->x, b->x), std::max(a->y, b->y), std::max(a->z, b->z));
  return out;
}

D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
  *out = *a + *b;
  return out;
}

D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
  *out = *a - *b;
  return out;
}

D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, float s) {
  *out = *v * s;
  return out;
}

float D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

float D3DXVec4LengthSq(const D3DXVECTOR4* v) { return D3DXVec4Dot(v, v); }

float D3DXVec4Length(const D3DXVECTOR4* v) { return std::sqrt(D3DXVec4LengthSq(v)); }

// All four components count towards the length, so (0, 3, 0, 4) becomes (0, 0.6, 0, 0.8). This is
// not the division by w that turns a homogeneous point into a 3D one.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
  const float length = D3DXVec4Length(v);
  if (length == 0.0f) {
    *out = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    *out = D3DXVECTOR4(v->x / length, v->y / length, v->z / length, v->w / length);
  }
  return out;
}

D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b, float s) {
  *out = D3DXVECTOR4(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z),
                     a->w + s * (b->w - a->w));
  return out;
}

D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
  *out = D3DXVECTOR4(std::min(a->x, b->x), std::min(a->y, b->y), std::min(a->z, b->z),
                     std::min(a->w, b->w));
  return out;
}

D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
  *out = D3DXVECTOR4(std::max(a->x, b->x), std::max(a->y, b->y), std::max(a->z, b->z),
                     std::max(a->w, b->w));
  return out;
}

namespace {

// (x, y, z, w) x m
D3DXVECTOR4 TransformRow(float x, float y, float z, float w, const D3DXMATRIX& m) {
  // The fourth row holds the translation and is scaled by w, so w = 1 applies it and w = 0 drops
  // it. The result is returned by value, which lets callers overwrite the vector they passed in.
  return D3DXVECTOR4(
      x * m._11 + y * m._21 + z * m._31 + w * m._41, x * m._12 + y * m._22 + z * m._32 + w * m._42,
      x * m._13 + y * m._23 + z * m._33 + w * m._43, x * m._14 + y * m._24 + z * m._34 + w * m._44);
}

// Finds element `index` by bytes rather than by sizeof(T), so vectors can sit inside larger
// vertices: with a stride of 32, element 3 starts 96 bytes in. Byte is const when T is, so
// constness survives the casts.
template <typename T>
T* Step(T* first, uint32_t stride, uint32_t index) {
  using Byte = std::conditional_t<std::is_const_v<T>, const std::byte, std::byte>;
  // The stride is widened before multiplying, so where size_t has 64 bits a large offset doesn't
  // wrap at 32.
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(first) + std::size_t{stride} * index);
}

// Applies `one` to each of `count` elements, `outStride` and `inStride` bytes apart.
template <typename Out, typename In, typename Function>
Out* ForEach(Out* out, uint32_t outStride, const In* in, uint32_t inStride, uint32_t count,
             Function one) {
  // Elements are handled in ascending order, and a count of 0 touches nothing. Working in place
  // needs strides that keep a write off inputs not yet read: writing 16-byte vectors over inputs
  // 12 bytes apart would spoil the start of the next input.
  for (uint32_t i = 0; i < count; ++i) one(Step(out, outStride, i), Step(in, inStride, i));
  return out;
}

// world x view x projection, leaving out the null ones.
D3DXMATRIX CombinedMatrix(const D3DXMATRIX* projection, const D3DXMATRIX* view,
                          const D3DXMATRIX* world) {
  D3DXMATRIX combined;
  // Starting from identity makes a missing world matrix neutral; with all three null the identity
  // itself is returned.
  D3DXMatrixIdentity(&combined);
  if (world) combined = *world;
  // Row vectors meet the leftmost matrix first, so each later step is multiplied on the right.
  // Swapping the operands would apply the view before the world.
  if (view) D3DXMatrixMultiply(&combined, &combined, view);
  if (projection) D3DXMatrixMultiply(&combined, &combined, projection);
  return combined;
}

// Transforms the point, divides by w and maps the result to the viewport. Without a viewport the
// divided coordinates are returned as they are.
D3DXVECTOR3 ProjectOne(const D3DXVECTOR3& v, const D3DVIEWPORT9* viewport,
                       const D3DXMATRIX& combined) {
  D3DXVECTOR3 result;
  D3DXVec3TransformCoord(&result, &v, &combined);
  if (viewport) {
    const float width = static_cast<float>(viewport->Width);
    const float height = static_cast<float>(viewport->Height);
    // Maps x from [-1, 1] to the viewport's width and flips y, since screen y grows downwards. In
    // a 640 x 480 viewport at the origin, (0.5, 0.5) lands on (480, 120).
    result.x = static_cast<float>(viewport->X) + (1.0f + result.x) * width / 2.0f;
    result.y = static_cast<float>(viewport->Y) + (1.0f - result.y) * height / 2.0f;
    // Depth 0 maps to MinZ and depth 1 to MaxZ; values outside that range are not clamped.
    result.z = viewport->MinZ + result.z * (viewport->MaxZ - viewport->MinZ);
  }
  return result;
}

// Undoes the steps of ProjectOne in reverse order, viewport first and then the matrix. `inverse`
// must already be the inverse of the combined matrix.
D3DXVECTOR3 UnprojectOne(const D3DXVECTOR3& v, const D3DVIEWPORT9* viewport,
                         const D3DXMATRIX& inverse) {
  D3DXVECTOR3 clip = v;
  if (viewport) {
    const float width = static_cast<float>(viewport->Width);
    const float height = static_cast<float>(viewport->Height);
    // In a 640 x 480 viewport at the origin, (480, 120) goes back to (0.5, 0.5). Width and height
    // must not be 0, and MinZ and MaxZ must differ, because all three are divisors.
    clip.x = 2.0f * (v.x - static_cast<float>(viewport->X)) / width - 1.0f;
    clip.y = 1.0f - 2.0f * (v.y - static_cast<float>(viewport->Y)) / height;
    clip.z = (v.z - viewport->MinZ) / (viewport->MaxZ - viewport->MinZ);
  }
  D3DXVECTOR3 result;
  // The input has lost its original w, so the inverse yields the point scaled by 1/w, with 1/w as
  // its fourth component. The division inside D3DXVec3TransformCoord cancels that factor.
  D3DXVec3TransformCoord(&result, &clip, &inverse);
  return result;
}

}  // namespace

// A 2D vector is taken as lying at z = 0, so the third row of the matrix has no effect.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
  *out = TransformRow(v->x, v->y, 0.0f, 1.0f, *m);
  return out;
}

// The resulting w isn't tested, so a w of 0 gives infinities or NaNs. With an affine matrix w
// stays 1 and the division changes nothing.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 r = TransformRow(v->x, v->y, 0.0f, 1.0f, *m);
  *out = D3DXVECTOR2(r.x / r.w, r.y / r.w);
  return out;
}

// The matrix is used as given and the result is not normalised: a uniform scale of 2 doubles the
// length.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 r = TransformRow(v->x, v->y, 0.0f, 0.0f, *m);
  *out = D3DXVECTOR2(r.x, r.y);
  return out;
}

D3DXVECTOR4* D3DXVec2TransformArray(D3DXVECTOR4* out, uint32_t outStride, const D3DXVECTOR2* v,
                                    uint32_t vStride, const D3DXMATRIX* m, uint32_t count) {
  return ForEach(out, outStride, v, vStride, count,
                 [m](D3DXVECTOR4* o, const D3DXVECTOR2* i) { D3DXVec2Transform(o, i, m); });
}

D3DXVECTOR2* D3DXVec2TransformCoordArray(D3DXVECTOR2* out, uint32_t outStride, const D3DXVECTOR2* v,
                                         uint32_t vStride, const D3DXMATRIX* m, uint32_t count) {
  return ForEach(out, outStride, v, vStride, count,
                 [m](D3DXVECTOR2* o, const D3DXVECTOR2* i) { D3DXVec2TransformCoord(o, i, m); });
}

// Keeps w undivided, so the caller can still clip against it or do the division later.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  *out = TransformRow(v->x, v->y, v->z, 1.0f, *m);
  return out;
}

// A transformed (4, 2, 6, 2) comes out as (2, 1, 3). As in the 2D form, w must not be 0 for a
// finite result.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 r = TransformRow(v->x, v->y, v->z, 1.0f, *m);
  *out = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
  return out;
}

// For surface normals under uneven scaling the caller has to pass the inverse transpose, since
// this applies `m` directly.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 r = TransformRow(v->x, v->y, v->z, 0.0f, *m);
  *out = D3DXVECTOR3(r.x, r.y, r.z);
  return out;
}

D3DXVECTOR4* D3DXVec3TransformArray(D3DXVECTOR4* out, uint32_t outStride, const D3DXVECTOR3* v,
                                    uint32_t vStride, const D3DXMATRIX* m, uint32_t count) {
  return ForEach(out, outStride, v, vStride, count,
                 [m](D3DXVECTOR4* o, const D3DXVECTOR3* i) { D3DXVec3Transform(o, i, m); });
}

D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* v,
                                         uint32_t vStride, const D3DXMATRIX* m, uint32_t count) {
  return ForEach(out, outStride, v, vStride, count,
                 [m](D3DXVECTOR3* o, const D3DXVECTOR3* i) { D3DXVec3TransformCoord(o, i, m); });
}

D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* out, uint32_t outStride,
                                          const D3DXVECTOR3* v, uint32_t vStride,
                                          const D3DXMATRIX* m, uint32_t count) {
  return ForEach(out, outStride, v, vStride, count,
                 [m](D3DXVECTOR3* o, const D3DXVECTOR3* i) { D3DXVec3TransformNormal(o, i, m); });
}

// Uses the vector's own w, so the caller decides how much of the translation applies.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  *out = TransformRow(v->x, v->y, v->z, v->w, *m);
  return out;
}

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view,
                             const D3DXMATRIX* world) {
  *out = ProjectOne(*v, viewport, CombinedMatrix(projection, view, world));
  return out;
}

D3DXVECTOR3* D3DXVec3ProjectArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* v,
                                  uint32_t vStride, const D3DVIEWPORT9* viewport,
                                  const D3DXMATRIX* projection, const D3DXMATRIX* view,
                                  const D3DXMATRIX* world, uint32_t count) {
  // Combined once for the whole array, which saves up to two matrix products per point compared
  // with calling D3DXVec3Project in a loop.
  const D3DXMATRIX combined = CombinedMatrix(projection, view, world);
  return ForEach(out, outStride, v, vStride, count, [&](D3DXVECTOR3* o, const D3DXVECTOR3* i) {
    *o = ProjectOne(*i, viewport, combined);
  });
}

D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view,
                               const D3DXMATRIX* world) {
  D3DXMATRIX inverse = CombinedMatrix(projection, view, world);
  // Inverts in place and returns before `out` is written, so a caller must check for null before
  // using the result.
  if (!D3DXMatrixInverse(&inverse, nullptr, &inverse)) return nullptr;
  *out = UnprojectOne(*v, viewport, inverse);
  return out;
}

D3DXVECTOR3* D3DXVec3UnprojectArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* v,
                                    uint32_t vStride, const D3DVIEWPORT9* viewport,
                                    const D3DXMATRIX* projection, const D3DXMATRIX* view,
                                    const D3DXMATRIX* world, uint32_t count) {
  D3DXMATRIX inverse = CombinedMatrix(projection, view, world);
  // The singular case is settled before the loop, so either all `count` elements are written or
  // none are. With a count of 0 a singular matrix still returns null.
  if (!D3DXMatrixInverse(&inverse, nullptr, &inverse)) return nullptr;
  return ForEach(out, outStride, v, vStride, count, [&](D3DXVECTOR3* o, const D3DXVECTOR3* i) {
    *o = UnprojectOne(*i, viewport, inverse);
  });
}
