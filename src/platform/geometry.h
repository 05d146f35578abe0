#pragma once
// Vectors, rectangles and the 2D-plus-depth transforms of screen objects.

#include <array>
#include <cmath>

namespace platform {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

// Minimum corner at (x, y), maximum at (x + width, y + height).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// position, rotation about z (degrees, counter-clockwise) and scale, applied scale first.
struct Transform {
  Vec3 position;
  float rotation_z = 0;
  Vec3 scale{1, 1, 1};
  friend bool operator==(const Transform&, const Transform&) = default;
};

// cos and sin of an angle in degrees, as floats. Most objects do not rotate: an angle of 0 gives
// exactly what cos(0) and sin(0) give, without computing them.
struct CosSin {
  float c, s;
};
inline CosSin cos_sin_degrees(float degrees) {
  if (degrees == 0) return {1.0f, 0.0f};
  const double r = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
  return {static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
}

// A world transform as an affine map: world = origin + a * local.
struct Affine {
  float m00 = 1, m01 = 0, m10 = 0, m11 = 1;  // the 2x2 part acting on x and y
  float sz = 1;                              // scale of z
  Vec3 origin;
  float rotation_z = 0;  // accumulated rotation, degrees

  Vec3 apply(Vec3 p) const {
    return {origin.x + m00 * p.x + m01 * p.y, origin.y + m10 * p.x + m11 * p.y, origin.z + sz * p.z};
  }
  static Affine of(const Transform& t) {
    const auto [c, s] = cos_sin_degrees(t.rotation_z);
    Affine a;
    a.m00 = c * t.scale.x;
    a.m01 = -s * t.scale.y;
    a.m10 = s * t.scale.x;
    a.m11 = c * t.scale.y;
    a.sz = t.scale.z;
    a.origin = t.position;
    a.rotation_z = t.rotation_z;
    return a;
  }
  // this ∘ inner: first inner, then this.
  Affine then_inner(const Affine& inner) const {
    Affine out;
    out.m00 = m00 * inner.m00 + m01 * inner.m10;
    out.m01 = m00 * inner.m01 + m01 * inner.m11;
    out.m10 = m10 * inner.m00 + m11 * inner.m10;
    out.m11 = m10 * inner.m01 + m11 * inner.m11;
    out.sz = sz * inner.sz;
    out.origin = apply(inner.origin);
    out.rotation_z = rotation_z + inner.rotation_z;
    return out;
  }
  // The local point that maps to `world`; the map must be invertible.
  Vec3 invert(Vec3 world) const {
    const float det = m00 * m11 - m01 * m10;
    const float dx = world.x - origin.x, dy = world.y - origin.y;
    return {(m11 * dx - m01 * dy) / det, (-m10 * dx + m00 * dy) / det, (world.z - origin.z) / sz};
  }
};

}  // namespace platform
