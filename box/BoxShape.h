// The practice box: where it was put, its size, its motion's offset, and its corners and faces.
#pragma once

#include <array>
#include <cstdint>

#include "box/Axis.h"
#include "host/Vector.h"

/// The axis-aligned practice box: where it was put, its size, how far its motion has carried
/// it, and the points derived from these. The derived points are stored, not computed on
/// demand: whoever writes `center`, the sizes or `offset` calls recompute() right after.
///
/// The box stands at P = center + offset. Half sizes are the sizes halved by integer
/// division (1001 gives 500, -7 gives -3); a negative half size leaves no point inside.
struct BoxShape {
  /// Corner i takes +half on X when bit 0 of i is set, on Z for bit 1, on Y for bit 2.
  std::array<Vector, 8> corners{};
  bool ballInside = false;  ///< latch of the bounce: set by a bounce, cleared the tick after
  Vector center{};          ///< where the box was put, before its motion
  std::int32_t sizeX = 0;   ///< edge length along X, world units
  std::int32_t sizeY = 0;   ///< edge length along Y
  std::int32_t sizeZ = 0;   ///< edge length along Z
  Vector offset{};          ///< displacement from `center` caused by the box's motion
  /// Face centres in the order -Y, +X, +Y, -X, +Z, -Z.
  std::array<Vector, 6> faceCenters{};

  /// The axis along which each face is crossed.
  static constexpr std::array<Axis, 6> kFaceAxis{Axis::Y, Axis::X, Axis::Y,
                                                 Axis::X, Axis::Z, Axis::Z};
  /// The side of its axis each face looks out to: +1 for +X, +Y and +Z, -1 for the others.
  static constexpr std::array<float, 6> kFaceSign{-1, 1, 1, -1, 1, -1};

  /// Fills `corners` from P and the half sizes.
  void updateCorners();
  /// Fills `faceCenters` from P and the half sizes.
  void updateFaceCenters();
  /// updateCorners(), then updateFaceCenters().
  void recompute();

  /// True when the point lies in the box, faces included. NaN is never inside. Defined here,
  /// so that the tick, which asks on every tick, pays no call for it.
  bool contains(const Vector& point) const {
    // Corner 0 holds P - half on every axis and corner 7 P + half, computed exactly as the
    // bounds are defined.
    const Vector& low = corners[0];
    const Vector& high = corners[7];
    return low.x <= point.x && point.x <= high.x && low.y <= point.y && point.y <= high.y &&
           low.z <= point.z && point.z <= high.z;
  }

  /// The face whose plane lies nearest the point: the one with the smallest distance from
  /// its centre along its own axis, in single precision. Ties go to the lower index and a
  /// NaN distance never wins; a point that is NaN on every axis gets face 0.
  int nearestFace(const Vector& point) const;
};
