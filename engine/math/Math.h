// Small vector, quaternion and matrix types for the scene graph.
// Conventions: y is up, x right, z forward (the camera looks along +z by default); Euler
// angles are in degrees and applied in the order z, then x, then y (q = qy * qx * qz).
#pragma once
#include <cmath>
#include <array>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // Compares components exactly, with no tolerance, so values reached by different arithmetic may
  // differ.
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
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
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  // A vector too short to have a reliable direction becomes zero rather than a division by almost
  // nothing; callers such as LookRotation test for that zero length.
  Vec3 Normalized() const { float l = Length(); return l > 1e-8f ? *this / l : Vec3{}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
};
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments sets the sign: x cross y is z, y cross x is -z. LookRotation relies
// on up cross forward being right.
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// `t` is not clamped, so values outside 0..1 run past the ends.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Colour with components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
};

// A rotation, by default no turn. The operators assume unit length.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // The right-hand rotation is applied first, which is why Euler writes y * x * z to turn about z
  // first.
  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Rotates without building a matrix. A quarter turn about y, (0, 0.7071, 0, 0.7071), takes (0,
  // 0, 1) to t = (1.4142, 0, 0), and the sum v + (1, 0, 0) + (0, 0, -1) is (1, 0, 0).
  Vec3 operator*(Vec3 v) const {
    Vec3 q{x, y, z};
    Vec3 t = Cross(q, v) * 2.0f;
    return v + t * w + Cross(q, t);
  }
  // Flipping the axis undoes the turn only at unit length; there is no division by the squared
  // length.
  Quat Inverse() const { return {-x, -y, -z, w}; }
  static Quat AxisAngle(Vec3 axis, float degrees);
  static Quat Euler(Vec3 degrees);
  // Euler angles in degrees, each in [0, 360).
  Vec3 ToEuler() const;
  static Quat LookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
};
float AngleBetween(const Quat& a, const Quat& b);  // degrees
Quat Slerp(const Quat& a, const Quat& b, float t);

// Column-major 4x4 matrix, m[col * 4 + row].
struct Mat4 {
  // Starts as the identity, so builders such as TRS and Ortho set only the entries that differ.
  // The translation sits in m[12] to m[14].
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 Identity() { return {}; }
  static Mat4 TRS(Vec3 t, const Quat& r, Vec3 s);
  static Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
  static Mat4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const;
  Vec3 MultiplyPoint(Vec3 p) const;
  // For directions: the translation is left out, while rotation and scale still apply.
  Vec3 MultiplyVector(Vec3 v) const;
  // Returns the identity for a singular matrix, which a caller cannot tell from a real result.
  Mat4 Inverse() const;
};

// Wraps an angle in degrees to (-180, 180].
float DeltaAngle(float from, float to);
// Uses floor, so negative values wrap upwards too: Repeat(-30, 360) is 330.
float Repeat(float t, float length);

}  // namespace eng
