/*
 * Does the arithmetic for placing and viewing things in the world: vectors hold points and
 * directions, quaternions hold rotations, and Mat4 joins position, rotation and scale or maps to
 * the camera's view. Types are plain values, so operations return new ones, apart from += and -=.
 * Products of quaternions and of matrices apply the right-hand factor first. Rotate, Conjugate and
 * ToEuler count on unit quaternions, which Normalize restores after drift.
 */
#pragma once
// Small vector, quaternion and matrix types shared by the engine, physics,
// rendering and the game. Right-handed world with y up; angles in degrees
// where a player or a level file sees them (Euler), radians inside.

#include <cmath>

namespace fs {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
};

constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 v) { return std::sqrt(Dot(v, v)); }
inline float Distance(Vec3 a, Vec3 b) { return Length(a - b); }
inline Vec3 Normalize(Vec3 v) {
  float len = Length(v);
  // Too short to have a direction: gives the zero vector instead of dividing by almost nothing, so
  // the result is not always of length 1.
  return len > 1e-9f ? v / len : Vec3{};
}
// t is not clamped: from 0 to 10, t = 0.5 gives 5 and t = 1.5 gives 15.
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
  Vec3 d = to - from;
  float len = Length(d);
  // Returning the target itself avoids overshoot and rounding, and the second test avoids a
  // division by zero. With a step of 3 towards 10, 0 goes to 3, while 8 goes straight to 10.
  if (len <= maxStep || len < 1e-9f) return to;
  return from + d / len * maxStep;
}

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat Identity() { return {}; }
  static Quat AxisAngle(Vec3 axis, float radians) {
    Vec3 a = Normalize(axis);
    // A quaternion holds half the angle: 90 degrees about y gives about (0, 0.707, 0, 0.707).
    float s = std::sin(radians * 0.5f);
    return {a.x * s, a.y * s, a.z * s, std::cos(radians * 0.5f)};
  }
  // Rotation about z, then x, then y (yaw last), with angles in degrees.
  static Quat Euler(Vec3 degrees) {
    return AxisAngle(Vec3::Up(), degrees.y * kDegToRad) *
           AxisAngle(Vec3::Right(), degrees.x * kDegToRad) *
           AxisAngle(Vec3::Forward(), degrees.z * kDegToRad);
  }
  constexpr Quat operator*(Quat b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
            w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  // Undoes the rotation only at unit length, as no division by the squared length is made.
  constexpr Quat Conjugate() const { return {-x, -y, -z, w}; }
  Vec3 Rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    // Gives the same as q * v * conjugate(q) with two cross products. For 90 degrees about y and v
    // = (0, 0, 1), t is (1.414, 0, 0), t * w adds (1, 0, 0) and the last cross product takes away
    // (0, 0, 1), leaving (1, 0, 0).
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
  }
  // Euler angles in degrees, inverse of Euler() (y in -180..180).
  Vec3 ToEuler() const;
  constexpr bool operator==(const Quat&) const = default;
};

inline Quat Normalize(Quat q) {
  float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A length near zero holds no rotation, so identity comes back.
  return len > 1e-9f ? Quat{q.x / len, q.y / len, q.z / len, q.w / len} : Quat{};
}

inline Vec3 Quat::ToEuler() const {
  // Matches Euler(): q = Ry * Rx * Rz.
  float sinX = 2.0f * (w * x - y * z);
  // Rounding can carry sinX just past 1, where asin gives NaN; such values become exactly 90 or
  // -90 degrees.
  float ex = std::fabs(sinX) >= 1.0f ? std::copysign(kPi / 2, sinX) : std::asin(sinX);
  // Both arguments carry the cosine of ex as a common factor, which atan2 cancels while keeping
  // the quadrant. The same holds for ez.
  float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
  float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
  return {ex * kRadToDeg, ey * kRadToDeg, ez * kRadToDeg};
}

// Column-major 4x4 matrix, as OpenGL takes it.
struct Mat4 {
  // Row r of column c is m[c * 4 + r], so a translation sits in 12, 13 and 14.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 Identity() { return {}; }
  static Mat4 Trs(Vec3 t, Quat r, Vec3 s) {
    Mat4 out;
    // Each column is a scaled axis after rotation, so a point is scaled first, then rotated, then
    // moved by t.
    Vec3 cx = r.Rotate({s.x, 0, 0}), cy = r.Rotate({0, s.y, 0}), cz = r.Rotate({0, 0, s.z});
    out.m[0] = cx.x; out.m[1] = cx.y; out.m[2] = cx.z; out.m[3] = 0;
    out.m[4] = cy.x; out.m[5] = cy.y; out.m[6] = cy.z; out.m[7] = 0;
    out.m[8] = cz.x; out.m[9] = cz.y; out.m[10] = cz.z; out.m[11] = 0;
    out.m[12] = t.x; out.m[13] = t.y; out.m[14] = t.z; out.m[15] = 1;
    return out;
  }
  static Mat4 Perspective(float fovYRadians, float aspect, float zNear, float zFar) {
    Mat4 out;
    float f = 1.0f / std::tan(fovYRadians / 2);
    // Clears the identity diagonal; m[15] must be 0 so that w comes from z alone.
    for (float& v : out.m) v = 0;
    out.m[0] = f / aspect;
    out.m[5] = f;
    // Maps depth to -1..1 after the division by w, which is -z. With zNear 1 and zFar 3, m[10] is
    // -2 and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    out.m[10] = (zFar + zNear) / (zNear - zFar);
    out.m[11] = -1;
    out.m[14] = 2 * zFar * zNear / (zNear - zFar);
    return out;
  }
  static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    // up need not be square to the view, since u is worked out anew, but it must not be parallel
    // to it: s and u would become zero.
    Vec3 f = Normalize(target - eye), s = Normalize(Cross(f, up)), u = Cross(s, f);
    Mat4 out;
    out.m[0] = s.x; out.m[4] = s.y; out.m[8] = s.z;
    out.m[1] = u.x; out.m[5] = u.y; out.m[9] = u.z;
    out.m[2] = -f.x; out.m[6] = -f.y; out.m[10] = -f.z;
    // Moves the eye to the origin. From (0, 0, 5) looking at the origin, m[14] is -5, so the
    // target lands at z = -5, in front of the camera.
    out.m[12] = -Dot(s, eye); out.m[13] = -Dot(u, eye); out.m[14] = Dot(f, eye);
    return out;
  }
  Mat4 operator*(const Mat4& b) const {
    Mat4 out;
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) sum += m[k * 4 + r] * b.m[c * 4 + k];
        out.m[c * 4 + r] = sum;
      }
    return out;
  }
  // Leaves out w, so it suits matrices from Trs and LookAt; a Perspective result would still need
  // the division.
  Vec3 TransformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
};

}  // namespace fs
