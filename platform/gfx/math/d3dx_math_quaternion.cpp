// Quaternions. Their products follow Direct3D's row-vector order: q1 * q2 turns by q1, then q2,
// which is the Hamilton product q2 q1.
#include <algorithm>
#include <cmath>

#include "platform/gfx/math/d3dx_math.h"

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
  *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
  return out;
}

float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

float D3DXQuaternionLengthSq(const D3DXQUATERNION* q) { return D3DXQuaternionDot(q, q); }

float D3DXQuaternionLength(const D3DXQUATERNION* q) { return std::sqrt(D3DXQuaternionLengthSq(q)); }

// `out` may be `q` itself, as the whole result is built before it is stored. A zero quaternion
// gives all zeros, which is no rotation, rather than a division by zero.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  const float length = D3DXQuaternionLength(q);
  if (length == 0.0f) {
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    *out = D3DXQUATERNION(q->x / length, q->y / length, q->z / length, q->w / length);
  }
  return out;
}

D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
  return out;
}

// The conjugate divided by the squared length, so it also undoes quaternions that are not of unit
// length: (0, 0, 0, 2) gives w = 2 / 4 = 0.5, and the product of the two is the identity. For a
// unit quaternion it equals the conjugate.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  const float lengthSq = D3DXQuaternionLengthSq(q);
  if (lengthSq == 0.0f) {
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    *out = D3DXQUATERNION(-q->x / lengthSq, -q->y / lengthSq, -q->z / lengthSq, q->w / lengthSq);
  }
  return out;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                       const D3DXQUATERNION* q2) {
  // Both operands are copied first, so `out` may point to either of them.
  const D3DXQUATERNION a = *q1;
  const D3DXQUATERNION b = *q2;
  *out = D3DXQUATERNION(
      b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
      b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z);
  return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis,
                                           float angle) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, axis);
  // A quaternion holds half the angle: a turn of pi about z has s = 1 and gives (0, 0, 1, 0). The
  // axis need not be of unit length, since `n` is normalized.
  const float s = std::sin(angle / 2.0f);
  *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle / 2.0f));
  return out;
}

// The same turn as D3DXMatrixRotationYawPitchRoll: roll, then pitch, then yaw.
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch,
                                                   float roll) {
  // With pitch and roll 0 the products below shrink to (0, sy, 0, cy), a plain turn about y;
  // likewise pitch alone turns about x and roll alone about z.
  const float sy = std::sin(yaw / 2.0f);
  const float cy = std::cos(yaw / 2.0f);
  const float sp = std::sin(pitch / 2.0f);
  const float cp = std::cos(pitch / 2.0f);
  const float sr = std::sin(roll / 2.0f);
  const float cr = std::cos(roll / 2.0f);
  *out = D3DXQUATERNION(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr,
                        cy * cp * sr - sy * sp * cr, cy * cp * cr + sy * sp * sr);
  return out;
}

// From the largest of w, x, y, z (judged by the trace and the diagonal) so that the square root
// is never of a small number.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
  // For a rotation matrix the trace is 4w² - 1, so a positive one means that |w| is above 0.5.
  const float trace = m->_11 + m->_22 + m->_33;
  D3DXQUATERNION q;
  if (trace > 0.0f) {
    // `s` is 4w, and each difference of mirrored elements is 4w times a component. The identity
    // has trace 3, so s = 4, w = 1 and the rest 0.
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s,
                       0.25f * s);
  } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
    // Here `s` is 4x, and the sums of mirrored elements give 4xy and 4xz. A half turn about x has
    // the diagonal 1, -1, -1, so s = 4, x = 1 and w = 0. The next two branches do the same with y
    // and z.
    const float s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;
    q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s,
                       (m->_23 - m->_32) / s);
  } else if (m->_22 >= m->_33) {
    const float s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;
    q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s,
                       (m->_31 - m->_13) / s);
  } else {
    const float s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;
    q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s,
                       (m->_12 - m->_21) / s);
  }
  *out = q;
  return out;
}

// Expects a unit quaternion. The axis is the vector part as it stands, of length sin(angle / 2),
// so the identity gives a zero axis; the angle lies between 0 and 2 pi.
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, float* angle) {
  if (axis) *axis = D3DXVECTOR3(q->x, q->y, q->z);
  // A rounding step past 1 would give no angle at all.
  if (angle) *angle = 2.0f * std::acos(std::clamp(q->w, -1.0f, 1.0f));
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                    const D3DXQUATERNION* q2, float s) {
  float cosine = D3DXQuaternionDot(q1, q2);
  float sign = 1.0f;
  // q and -q are the same rotation, so a negative cosine means that the other sign of `q2` is
  // nearer. Flipping it takes the shorter way round.
  if (cosine < 0.0f) {
    cosine = -cosine;
    sign = -1.0f;
  }
  float weight1 = 1.0f - s;
  float weight2 = s;
  // Nearly equal rotations: the sine below would vanish, and a straight blend is as good.
  if (1.0f - cosine > 1e-6f) {
    const float theta = std::acos(std::min(cosine, 1.0f));
    const float sine = std::sin(theta);
    // The weights keep the blend at unit length and the turning speed even. With theta at 90
    // degrees and s = 0.5 both are about 0.707, where a straight blend would give 0.5 each.
    weight1 = std::sin((1.0f - s) * theta) / sine;
    weight2 = std::sin(s * theta) / sine;
  }
  // Only the second weight takes the sign, so s = 0 gives `q1` unchanged and s = 1 gives `q2` or
  // its negative.
  weight2 *= sign;
  *out = D3DXQUATERNION(weight1 * q1->x + weight2 * q2->x, weight1 * q1->y + weight2 * q2->y,
                        weight1 * q1->z + weight2 * q2->z, weight1 * q1->w + weight2 * q2->w);
  return out;
}
