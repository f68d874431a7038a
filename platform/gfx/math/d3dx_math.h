#pragma once
// Vector, quaternion, plane and matrix helpers with Direct3D's conventions: row vectors multiplied
// on the left (v' = v x M), left-handed coordinates, single precision throughout. Functions return
// their output pointer and the output may be one of the inputs. D3DXMatrixInverse and
// D3DXVec3Unproject(Array) return null for a singular matrix.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"

inline constexpr float D3DX_PI = 3.141592654f;
inline constexpr float D3DX_1BYPI = 0.318309886f;

// Like the original macros these keep the argument's type: a double stays a double.
template <typename T>
constexpr auto D3DXToRadian(T degree) {
  return degree * (D3DX_PI / 180.0f);
}
template <typename T>
constexpr auto D3DXToDegree(T radian) {
  return radian * (180.0f / D3DX_PI);
}

struct D3DXVECTOR2 {
  float x, y;

  D3DXVECTOR2() = default;
  D3DXVECTOR2(float vx, float vy) : x(vx), y(vy) {}
  explicit D3DXVECTOR2(const float* v) : x(v[0]), y(v[1]) {}

  operator float*() { return &x; }
  operator const float*() const { return &x; }

  D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) { return *this = *this + v; }
  D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) { return *this = *this - v; }
  D3DXVECTOR2& operator*=(float f) { return *this = *this * f; }
  D3DXVECTOR2& operator/=(float f) { return *this = *this / f; }
  D3DXVECTOR2 operator+() const { return *this; }
  D3DXVECTOR2 operator-() const { return D3DXVECTOR2(-x, -y); }
  D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x + v.x, y + v.y); }
  D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x - v.x, y - v.y); }
  D3DXVECTOR2 operator*(float f) const { return D3DXVECTOR2(x * f, y * f); }
  // Division multiplies by the reciprocal, as the original does.
  D3DXVECTOR2 operator/(float f) const { return *this * (1.0f / f); }
  friend D3DXVECTOR2 operator*(float f, const D3DXVECTOR2& v) { return v * f; }
  bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

struct D3DXVECTOR3 : public D3DVECTOR {
  D3DXVECTOR3() = default;
  D3DXVECTOR3(float vx, float vy, float vz) : D3DVECTOR{vx, vy, vz} {}
  D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
  explicit D3DXVECTOR3(const float* v) : D3DVECTOR{v[0], v[1], v[2]} {}

  operator float*() { return &x; }
  operator const float*() const { return &x; }

  D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { return *this = *this + v; }
  D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { return *this = *this - v; }
  D3DXVECTOR3& operator*=(float f) { return *this = *this * f; }
  D3DXVECTOR3& operator/=(float f) { return *this = *this / f; }
  D3DXVECTOR3 operator+() const { return *this; }
  D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }
  D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const {
    return D3DXVECTOR3(x + v.x, y + v.y, z + v.z);
  }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const {
    return D3DXVECTOR3(x - v.x, y - v.y, z - v.z);
  }
  D3DXVECTOR3 operator*(float f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
  D3DXVECTOR3 operator/(float f) const { return *this * (1.0f / f); }
  friend D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) { return v * f; }
  bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

struct D3DXVECTOR4 {
  float x, y, z, w;

  D3DXVECTOR4() = default;
  D3DXVECTOR4(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}
  D3DXVECTOR4(const D3DVECTOR& xyz, float vw) : x(xyz.x), y(xyz.y), z(xyz.z), w(vw) {}
  explicit D3DXVECTOR4(const float* v) : x(v[0]), y(v[1]), z(v[2]), w(v[3]) {}

  operator float*() { return &x; }
  operator const float*() const { return &x; }

  D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) { return *this = *this + v; }
  D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) { return *this = *this - v; }
  D3DXVECTOR4& operator*=(float f) { return *this = *this * f; }
  D3DXVECTOR4& operator/=(float f) { return *this = *this / f; }
  D3DXVECTOR4 operator+() const { return *this; }
  D3DXVECTOR4 operator-() const { return D3DXVECTOR4(-x, -y, -z, -w); }
  D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const {
    return D3DXVECTOR4(x + v.x, y + v.y, z + v.z, w + v.w);
  }
  D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const {
    return D3DXVECTOR4(x - v.x, y - v.y, z - v.z, w - v.w);
  }
  D3DXVECTOR4 operator*(float f) const { return D3DXVECTOR4(x * f, y * f, z * f, w * f); }
  D3DXVECTOR4 operator/(float f) const { return *this * (1.0f / f); }
  friend D3DXVECTOR4 operator*(float f, const D3DXVECTOR4& v) { return v * f; }
  bool operator==(const D3DXVECTOR4& v) const {
    return x == v.x && y == v.y && z == v.z && w == v.w;
  }
  bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

struct D3DXMATRIX;
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);

struct D3DXMATRIX : public D3DMATRIX {
  D3DXMATRIX() = default;
  D3DXMATRIX(const D3DMATRIX& matrix) : D3DMATRIX(matrix) {}
  explicit D3DXMATRIX(const float* values) {
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = values[i];
  }
  D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
             float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
      : D3DXMATRIX() {
    _11 = m11, _12 = m12, _13 = m13, _14 = m14;
    _21 = m21, _22 = m22, _23 = m23, _24 = m24;
    _31 = m31, _32 = m32, _33 = m33, _34 = m34;
    _41 = m41, _42 = m42, _43 = m43, _44 = m44;
  }

  float& operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }
  operator float*() { return &m[0][0]; }
  operator const float*() const { return &m[0][0]; }

  D3DXMATRIX& operator*=(const D3DXMATRIX& b) { return *D3DXMatrixMultiply(this, this, &b); }
  D3DXMATRIX& operator+=(const D3DXMATRIX& b) { return *this = *this + b; }
  D3DXMATRIX& operator-=(const D3DXMATRIX& b) { return *this = *this - b; }
  D3DXMATRIX& operator*=(float f) { return *this = *this * f; }
  D3DXMATRIX& operator/=(float f) { return *this = *this / f; }
  D3DXMATRIX operator+() const { return *this; }
  D3DXMATRIX operator-() const { return *this * -1.0f; }
  D3DXMATRIX operator*(const D3DXMATRIX& b) const {
    D3DXMATRIX product;
    return *D3DXMatrixMultiply(&product, this, &b);
  }
  D3DXMATRIX operator+(const D3DXMATRIX& b) const {
    D3DXMATRIX sum;
    for (int i = 0; i < 16; ++i) sum.m[i / 4][i % 4] = m[i / 4][i % 4] + b.m[i / 4][i % 4];
    return sum;
  }
  D3DXMATRIX operator-(const D3DXMATRIX& b) const {
    D3DXMATRIX difference;
    for (int i = 0; i < 16; ++i) {
      difference.m[i / 4][i % 4] = m[i / 4][i % 4] - b.m[i / 4][i % 4];
    }
    return difference;
  }
  D3DXMATRIX operator*(float f) const {
    D3DXMATRIX scaled;
    for (int i = 0; i < 16; ++i) scaled.m[i / 4][i % 4] = m[i / 4][i % 4] * f;
    return scaled;
  }
  D3DXMATRIX operator/(float f) const { return *this * (1.0f / f); }
  friend D3DXMATRIX operator*(float f, const D3DXMATRIX& matrix) { return matrix * f; }
  bool operator==(const D3DXMATRIX& b) const {
    for (int i = 0; i < 16; ++i) {
      if (m[i / 4][i % 4] != b.m[i / 4][i % 4]) return false;
    }
    return true;
  }
  bool operator!=(const D3DXMATRIX& b) const { return !(*this == b); }
};

// A D3DXMATRIX on a 16-byte boundary, for matrices kept on the heap and shared.
struct alignas(16) D3DXMATRIXA16 : public D3DXMATRIX {
  D3DXMATRIXA16() = default;
  D3DXMATRIXA16(const D3DMATRIX& matrix) : D3DXMATRIX(matrix) {}
  explicit D3DXMATRIXA16(const float* values) : D3DXMATRIX(values) {}
  D3DXMATRIXA16(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                float m24, float m31, float m32, float m33, float m34, float m41, float m42,
                float m43, float m44)
      : D3DXMATRIX(m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44) {
  }
  D3DXMATRIXA16& operator=(const D3DMATRIX& matrix) {
    D3DMATRIX::operator=(matrix);
    return *this;
  }
};

struct D3DXQUATERNION;
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                       const D3DXQUATERNION* q2);

struct D3DXQUATERNION {
  float x, y, z, w;

  D3DXQUATERNION() = default;
  D3DXQUATERNION(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}
  explicit D3DXQUATERNION(const float* q) : x(q[0]), y(q[1]), z(q[2]), w(q[3]) {}

  operator float*() { return &x; }
  operator const float*() const { return &x; }

  D3DXQUATERNION& operator+=(const D3DXQUATERNION& q) { return *this = *this + q; }
  D3DXQUATERNION& operator-=(const D3DXQUATERNION& q) { return *this = *this - q; }
  D3DXQUATERNION& operator*=(const D3DXQUATERNION& q) {
    return *D3DXQuaternionMultiply(this, this, &q);
  }
  D3DXQUATERNION& operator*=(float f) { return *this = *this * f; }
  D3DXQUATERNION& operator/=(float f) { return *this = *this / f; }
  D3DXQUATERNION operator+() const { return *this; }
  D3DXQUATERNION operator-() const { return D3DXQUATERNION(-x, -y, -z, -w); }
  D3DXQUATERNION operator+(const D3DXQUATERNION& q) const {
    return D3DXQUATERNION(x + q.x, y + q.y, z + q.z, w + q.w);
  }
  D3DXQUATERNION operator-(const D3DXQUATERNION& q) const {
    return D3DXQUATERNION(x - q.x, y - q.y, z - q.z, w - q.w);
  }
  // this * q: the rotation `this` followed by `q`.
  D3DXQUATERNION operator*(const D3DXQUATERNION& q) const {
    D3DXQUATERNION product;
    return *D3DXQuaternionMultiply(&product, this, &q);
  }
  D3DXQUATERNION operator*(float f) const { return D3DXQUATERNION(x * f, y * f, z * f, w * f); }
  D3DXQUATERNION operator/(float f) const { return *this * (1.0f / f); }
  friend D3DXQUATERNION operator*(float f, const D3DXQUATERNION& q) { return q * f; }
  bool operator==(const D3DXQUATERNION& q) const {
    return x == q.x && y == q.y && z == q.z && w == q.w;
  }
  bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

// The plane a*x + b*y + c*z + d = 0.
struct D3DXPLANE {
  float a, b, c, d;

  D3DXPLANE() = default;
  D3DXPLANE(float pa, float pb, float pc, float pd) : a(pa), b(pb), c(pc), d(pd) {}
  explicit D3DXPLANE(const float* p) : a(p[0]), b(p[1]), c(p[2]), d(p[3]) {}

  operator float*() { return &a; }
  operator const float*() const { return &a; }

  D3DXPLANE& operator*=(float f) { return *this = *this * f; }
  D3DXPLANE& operator/=(float f) { return *this = *this / f; }
  D3DXPLANE operator+() const { return *this; }
  D3DXPLANE operator-() const { return D3DXPLANE(-a, -b, -c, -d); }
  D3DXPLANE operator*(float f) const { return D3DXPLANE(a * f, b * f, c * f, d * f); }
  D3DXPLANE operator/(float f) const { return *this * (1.0f / f); }
  friend D3DXPLANE operator*(float f, const D3DXPLANE& p) { return p * f; }
  bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
  bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

// Vectors. Normalising a zero vector gives zero.
D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b);
D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b);
D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, float s);
float D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b);
float D3DXVec2Length(const D3DXVECTOR2* v);
float D3DXVec2LengthSq(const D3DXVECTOR2* v);
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);
// a + s (b - a)
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b, float s);
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b);
D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b);

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
float D3DXVec3Length(const D3DXVECTOR3* v);
float D3DXVec3LengthSq(const D3DXVECTOR3* v);
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s);
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);

D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b);
D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b);
D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, float s);
float D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b);
float D3DXVec4Length(const D3DXVECTOR4* v);
float D3DXVec4LengthSq(const D3DXVECTOR4* v);
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v);
D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b, float s);
D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b);
D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b);

// Transforms. "Coord" treats the vector as a point (w = 1) and divides by the resulting w;
// "Normal" treats it as a direction (w = 0); the plain forms give the whole 4D result. Array
// forms step through memory by the given strides in bytes.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
D3DXVECTOR4* D3DXVec2TransformArray(D3DXVECTOR4* out, uint32_t outStride, const D3DXVECTOR2* v,
                                    uint32_t vStride, const D3DXMATRIX* m, uint32_t count);
D3DXVECTOR2* D3DXVec2TransformCoordArray(D3DXVECTOR2* out, uint32_t outStride, const D3DXVECTOR2* v,
                                         uint32_t vStride, const D3DXMATRIX* m, uint32_t count);
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR4* D3DXVec3TransformArray(D3DXVECTOR4* out, uint32_t outStride, const D3DXVECTOR3* v,
                                    uint32_t vStride, const D3DXMATRIX* m, uint32_t count);
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* v,
                                         uint32_t vStride, const D3DXMATRIX* m, uint32_t count);
D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* out, uint32_t outStride,
                                          const D3DXVECTOR3* v, uint32_t vStride,
                                          const D3DXMATRIX* m, uint32_t count);
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);

// Object space to screen space through world x view x projection and the viewport; any of the
// matrices (and the viewport) may be null and is then left out.
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view,
                             const D3DXMATRIX* world);
D3DXVECTOR3* D3DXVec3ProjectArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* v,
                                  uint32_t vStride, const D3DVIEWPORT9* viewport,
                                  const D3DXMATRIX* projection, const D3DXMATRIX* view,
                                  const D3DXMATRIX* world, uint32_t count);
// The reverse of D3DXVec3Project; null (and `out` untouched) when the combined matrix is singular.
D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view,
                               const D3DXMATRIX* world);
D3DXVECTOR3* D3DXVec3UnprojectArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* v,
                                    uint32_t vStride, const D3DVIEWPORT9* viewport,
                                    const D3DXMATRIX* projection, const D3DXMATRIX* view,
                                    const D3DXMATRIX* world, uint32_t count);

// Matrices.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// out = a x b: the transformation a, then b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
float D3DXMatrixDeterminant(const D3DXMATRIX* m);
// `determinant` may be null. Null (and `out` untouched) when the determinant is 0.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
// Splits an affine matrix into scale, rotation and translation; D3DERR_INVALIDCALL (outputs
// untouched) when a scale is zero.
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* outScale, D3DXQUATERNION* outRotation,
                            D3DXVECTOR3* outTranslation, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
// Roll about z, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Scaling about `scalingCenter` along the axes turned by `scalingRotation`, then rotation about
// `rotationCenter`, then translation. Every pointer may be null (no such step).
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                     const D3DXQUATERNION* scalingRotation,
                                     const D3DXVECTOR3* scaling, const D3DXVECTOR3* rotationCenter,
                                     const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation);
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCenter,
                                       float scalingRotation, const D3DXVECTOR2* scaling,
                                       const D3DXVECTOR2* rotationCenter, float rotation,
                                       const D3DXVECTOR2* translation);
// Uniform scaling, rotation about `rotationCenter`, translation; pointers may be null.
D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* out, float scaling,
                                           const D3DXVECTOR3* rotationCenter,
                                           const D3DXQUATERNION* rotation,
                                           const D3DXVECTOR3* translation);
D3DXMATRIX* D3DXMatrixAffineTransformation2D(D3DXMATRIX* out, float scaling,
                                             const D3DXVECTOR2* rotationCenter, float rotation,
                                             const D3DXVECTOR2* translation);
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                       float zFar);
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float width, float height, float zNear,
                                    float zFar);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom,
                                       float top, float zNear, float zFar);

// Quaternions. D3DXQuaternionMultiply(out, q1, q2) is the rotation q1 followed by q2.
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out);
float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b);
float D3DXQuaternionLength(const D3DXQUATERNION* q);
float D3DXQuaternionLengthSq(const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// A zero quaternion stays zero.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis,
                                           float angle);
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch,
                                                   float roll);
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
// The axis is the quaternion's vector part, not normalised; the angle is 2 acos(w).
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, float* angle);
// Along the shorter arc; s = 0 gives q1, s = 1 gives q2.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                    const D3DXQUATERNION* q2, float s);

// Planes.
float D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v);
float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v);
float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v);
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point,
                                    const D3DXVECTOR3* normal);
// The normal is (v2 - v1) x (v3 - v1), normalised.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                               const D3DXVECTOR3* v3);
// Scales the plane to a unit normal; a plane with a zero normal becomes all zero.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p);
// Where the infinite line through v1 and v2 meets the plane; null (and `out` untouched) when the
// line is parallel to it.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1,
                                    const D3DXVECTOR3* v2);

// Bounds of `count` positions, `stride` bytes apart. D3DERR_INVALIDCALL for a null pointer or
// no positions.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, uint32_t count, uint32_t stride,
                                  D3DXVECTOR3* center, float* radius);
HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* firstPosition, uint32_t count, uint32_t stride,
                               D3DXVECTOR3* min, D3DXVECTOR3* max);
// Whether the ray from `rayPosition` along `rayDirection` meets the box or sphere (a ray starting
// inside meets it).
bool D3DXBoxBoundProbe(const D3DXVECTOR3* min, const D3DXVECTOR3* max,
                       const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection);
bool D3DXSphereBoundProbe(const D3DXVECTOR3* center, float radius, const D3DXVECTOR3* rayPosition,
                          const D3DXVECTOR3* rayDirection);
// Whether the ray meets the triangle p0 p1 p2. The hit is p0 + u (p1 - p0) + v (p2 - p0) and lies
// `distance` times the direction from the ray's start. u, v and distance may be null.
bool D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                      const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection, float* u,
                      float* v, float* distance);
