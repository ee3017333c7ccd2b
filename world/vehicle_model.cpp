#include "world/vehicle_model.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "world/mesh_builder.h"

namespace world {
namespace {

const Color kTrim{0.10f, 0.10f, 0.11f};    // bumpers, grille, frame, mudguards
const Color kChrome{0.72f, 0.73f, 0.75f};  // exhausts, rims, mirrors' arms
const Color kGlass{0.10f, 0.14f, 0.19f};
const Color kTyre{0.06f, 0.06f, 0.065f};
const Color kHeadLamp{0.95f, 0.95f, 0.88f};
const Color kTailLamp{0.55f, 0.05f, 0.04f};
const Color kBrakeLamp{0.80f, 0.06f, 0.05f};
const Color kReverseLamp{0.92f, 0.92f, 0.92f};
const Color kWood{0.50f, 0.34f, 0.18f};
const Color kWoodEnd{0.80f, 0.66f, 0.44f};
const Color kSteel{0.38f, 0.40f, 0.43f};

Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

struct Parts {
  MeshBuilder body, glass, roof, head, tail, brake, reverse;
};

// Measures shared by every style, taken from the data's body the way the
// vehicle's colliders take them.
struct Frame {
  float w, h, l;      // body width, height, length
  float front, rear;  // z of the front and rear faces
  float floor;        // underside of the body
  float top;          // top of the cab under the roof
  float cabLength;    // the data's cab at the front
  float wheelTop;     // highest tyre top
};

Frame frameOf(const VehicleShape& s) {
  Frame f{};
  f.w = s.size.x;
  f.h = s.size.y;
  f.l = s.size.z;
  f.front = f.l / 2;
  f.rear = -f.l / 2;
  f.floor = -0.2f;
  f.top = f.h - 0.2f;
  f.cabLength = std::min(2.0f, f.l * 0.3f);
  f.wheelTop = f.floor;
  for (const WheelShape& w : s.wheels) f.wheelTop = std::max(f.wheelTop, w.hub.y + w.radius);
  return f;
}

// A cab: a box with its windscreen, side windows, grille, bumper, headlamps,
// mirrors and steps. `zFront` is its front face, `length` along -z from there.
void cab(Parts& p, const Frame& f, float zFront, float length, float top, Color paint, bool flatFace = true) {
  const float w = f.w, zc = zFront - length / 2, bottom = f.floor, height = top - bottom;
  p.body.box({0, bottom + height / 2, zc}, {w, height, length}, paint);
  // Windscreen, leaning back a little when the face is not flat.
  const float belt = bottom + height * 0.52f, screenTop = top - 0.12f;
  const float lean = flatFace ? 0.0f : 0.25f;
  p.glass.quad({-w / 2 + 0.12f, belt, zFront + 0.012f}, {w / 2 - 0.12f, belt, zFront + 0.012f},
               {w / 2 - 0.12f, screenTop, zFront + 0.012f - lean},
               {-w / 2 + 0.12f, screenTop, zFront + 0.012f - lean}, kGlass);
  // Side windows over the front two thirds of the cab.
  const float wz0 = zFront - 0.1f, wz1 = zFront - std::min(length * 0.7f, 1.5f);
  p.glass.quad({w / 2 + 0.012f, belt, wz0}, {w / 2 + 0.012f, belt, wz1}, {w / 2 + 0.012f, screenTop, wz1},
               {w / 2 + 0.012f, screenTop, wz0}, kGlass);
  p.glass.quad({-w / 2 - 0.012f, belt, wz1}, {-w / 2 - 0.012f, belt, wz0}, {-w / 2 - 0.012f, screenTop, wz0},
               {-w / 2 - 0.012f, screenTop, wz1}, kGlass);
  // Grille, bumper and headlamps.
  p.body.box({0, bottom + height * 0.3f, zFront + 0.03f}, {w * 0.55f, height * 0.3f, 0.06f}, kTrim);
  p.body.box({0, bottom - 0.05f, zFront + 0.12f}, {w + 0.08f, 0.32f, 0.28f}, kTrim);
  for (const float side : {-1.0f, 1.0f}) {
    p.head.box({side * (w / 2 - 0.28f), bottom + height * 0.28f, zFront + 0.04f}, {0.34f, 0.2f, 0.08f},
               kHeadLamp);
    // Mirror on an arm out from the front corner.
    const float mx = side * (w / 2 + 0.28f);
    p.body.box({side * (w / 2 + 0.14f), belt + 0.1f, zFront - 0.15f}, {0.28f, 0.05f, 0.05f}, kChrome);
    p.body.box({mx, belt + 0.2f, zFront - 0.15f}, {0.08f, 0.42f, 0.2f}, kTrim);
    // Step under the door.
    p.body.box({side * (w / 2 - 0.1f), bottom - 0.25f, zFront - length * 0.45f}, {0.3f, 0.06f, 0.5f}, kTrim);
  }
}

void roofSlab(Parts& p, const VehicleShape& s, const Frame& f, float zCentre, float length, float width,
              float y, bool beacon) {
  const Vec3 o = s.roofOrigin;
  p.roof.box(Vec3{0, y + 0.075f, zCentre} - o, {width, 0.15f, length}, s.cabPaint);
  // Sun visor over the windscreen, and a beacon on work vehicles.
  p.roof.box(Vec3{0, y + 0.02f, zCentre + length / 2 + 0.12f} - o, {width * 0.9f, 0.06f, 0.3f}, kTrim);
  if (beacon)
    p.roof.box(Vec3{0, y + 0.25f, zCentre - length * 0.1f} - o, {f.w * 0.6f, 0.16f, 0.25f},
               {0.95f, 0.45f, 0.05f});
}

// Frame rails, rear bumper, tail, brake and reverse lamps, mudguards and an exhaust stack.
void running(Parts& p, const VehicleShape& s, const Frame& f, float exhaustZ, bool exhaust = true) {
  for (const float side : {-1.0f, 1.0f})
    p.body.box({side * (f.w / 2 - 0.55f), f.floor - 0.12f, 0}, {0.22f, 0.26f, f.l - 0.3f}, kTrim);
  p.body.box({0, f.floor - 0.05f, f.rear - 0.08f}, {f.w, 0.26f, 0.2f}, kTrim);
  for (const float side : {-1.0f, 1.0f}) {
    const float x = side * (f.w / 2 - 0.3f), y = f.floor + 0.2f, z = f.rear - 0.03f;
    p.tail.box({x, y, z}, {0.36f, 0.14f, 0.06f}, kTailLamp);
    p.brake.box({x, y + 0.17f, z}, {0.36f, 0.14f, 0.06f}, kBrakeLamp);
    p.reverse.box({x - side * 0.3f, y, z}, {0.2f, 0.14f, 0.06f}, kReverseLamp);
  }
  for (const WheelShape& w : s.wheels) {
    // A mudguard arching over each tyre: three plates round its top half.
    const float side = w.hub.x < 0 ? -1.0f : 1.0f;
    const float width = kTyreWidth + std::max(0.0f, w.radius - 0.6f) * 0.6f + 0.08f;
    const float r = w.radius + 0.1f;
    const Vec3 c{w.hub.x + side * 0.0f, w.hub.y, w.hub.z};
    for (const float a : {-50.0f, 0.0f, 50.0f}) {
      const float rad = a * engine::kPi / 180;
      const Vec3 at{c.x, c.y + r * std::cos(rad), c.z + r * std::sin(rad)};
      p.body.box(at, {width, 0.05f, r * 0.9f}, kTrim, Quat::euler(a, 0, 0));
    }
  }
  if (exhaust) {
    const float x = f.w / 2 - 0.18f;
    p.body.cylinder({x, f.floor, exhaustZ}, Vec3::up(), 0.09f, f.h + 0.35f, 10, kChrome);
    p.body.cylinder({x, f.floor + f.h + 0.35f, exhaustZ}, Vec3::up(), 0.11f, 0.05f, 10, kTrim);
  }
}

// ---- bodies behind the cab ------------------------------------------------------

void boxBody(Parts& p, const VehicleShape& s, const Frame& f, float zFront) {
  const float length = zFront - f.rear, top = f.h + 0.45f;
  p.body.box({0, (f.floor + top) / 2, zFront - length / 2}, {f.w + 0.05f, top - f.floor, length}, s.paint);
  // Roof rim and the rear doors' seams.
  p.body.box({0, top + 0.03f, zFront - length / 2}, {f.w + 0.1f, 0.06f, length + 0.04f},
             shade(s.paint, 0.7f));
  p.body.box({0, (f.floor + top) / 2, f.rear - 0.01f}, {0.05f, top - f.floor - 0.1f, 0.02f}, kTrim);
  for (const float side : {-1.0f, 1.0f})
    p.body.box({side * (f.w / 2 + 0.03f), f.floor + 0.3f, zFront - length / 2},
               {0.02f, 0.12f, length * 0.96f}, shade(s.paint, 0.6f));
}

void tipperBody(Parts& p, const VehicleShape& s, const Frame& f, float zFront) {
  const float length = zFront - f.rear, bedY = f.wheelTop + 0.05f, tubH = f.h * 0.75f;
  p.body.box({0, bedY - 0.1f, zFront - length / 2}, {f.w - 0.2f, 0.2f, length}, kTrim);
  // A tub wider at the top, its floor rising to the tail.
  p.body.taperedBox({0, bedY, zFront - length / 2}, {f.w - 0.1f, tubH, length - 0.1f}, 1.06f, 1.02f, s.paint,
                    Quat::euler(-3, 0, 0));
  // The canopy over the cab, and ribs along the tub.
  p.body.box({0, bedY + tubH, zFront + 0.6f}, {f.w - 0.1f, 0.1f, 1.3f}, shade(s.paint, 0.85f));
  for (int i = 0; i < 4; ++i) {
    const float z = zFront - 0.4f - static_cast<float>(i) * (length - 0.8f) / 3;
    for (const float side : {-1.0f, 1.0f})
      p.body.box({side * (f.w / 2 + 0.02f), bedY + tubH / 2, z}, {0.08f, tubH * 0.95f, 0.12f},
                 shade(s.paint, 0.7f));
  }
  p.body.cylinder({0, f.floor, zFront - 0.2f}, Vec3{0, 0.94f, -0.34f}.normalized(), 0.12f, 1.3f, 10, kChrome);
}

void busBody(Parts& p, const VehicleShape& s, const Frame& f) {
  const float top = f.top, bottom = f.floor - 0.1f, belt = bottom + (top - bottom) * 0.45f;
  const float zc = (f.front + f.rear) / 2;
  p.body.box({0, (bottom + belt) / 2, zc}, {f.w, belt - bottom, f.l}, s.paint);
  p.body.box({0, (belt + top) / 2, zc}, {f.w, top - belt, f.l}, s.cabPaint);
  p.body.box({0, top + 0.05f, zc}, {f.w - 0.1f, 0.1f, f.l - 0.2f}, shade(s.cabPaint, 0.85f));
  // Rows of windows along both sides, door glass on the right, big screens at the ends.
  const float wy0 = belt + 0.1f, wy1 = top - 0.15f;
  const int windows = std::max(3, static_cast<int>((f.l - 2.4f) / 1.35f));
  const float pitch = (f.l - 2.4f) / static_cast<float>(windows);
  for (int i = 0; i < windows; ++i) {
    const float z0 = f.front - 1.6f - pitch * static_cast<float>(i), z1 = z0 - pitch + 0.18f;
    for (const float side : {-1.0f, 1.0f}) {
      const float x = side * (f.w / 2 + 0.012f);
      if (side > 0)
        p.glass.quad({x, wy0, z0}, {x, wy0, z1}, {x, wy1, z1}, {x, wy1, z0}, kGlass);
      else
        p.glass.quad({x, wy0, z1}, {x, wy0, z0}, {x, wy1, z0}, {x, wy1, z1}, kGlass);
    }
  }
  const float dx = f.w / 2 + 0.015f;
  for (const float doorZ : {f.front - 0.75f, zc - 0.3f})
    p.glass.quad({dx, bottom + 0.15f, doorZ + 0.55f}, {dx, bottom + 0.15f, doorZ - 0.55f},
                 {dx, wy1, doorZ - 0.55f}, {dx, wy1, doorZ + 0.55f}, shade(kGlass, 1.6f));
  const float sx = f.w / 2 - 0.1f;
  p.glass.quad({-sx, belt - 0.3f, f.front + 0.012f}, {sx, belt - 0.3f, f.front + 0.012f},
               {sx, wy1, f.front + 0.012f}, {-sx, wy1, f.front + 0.012f}, kGlass);
  p.glass.quad({sx, wy0, f.rear - 0.012f}, {-sx, wy0, f.rear - 0.012f}, {-sx, wy1, f.rear - 0.012f},
               {sx, wy1, f.rear - 0.012f}, kGlass);
  // Destination board, bumpers, headlamps and mirrors.
  p.body.box({0, top - 0.08f, f.front + 0.02f}, {f.w * 0.6f, 0.16f, 0.04f}, kTrim);
  p.body.box({0, bottom + 0.1f, f.front + 0.1f}, {f.w + 0.06f, 0.3f, 0.22f}, kTrim);
  for (const float side : {-1.0f, 1.0f}) {
    p.head.box({side * (f.w / 2 - 0.3f), bottom + 0.45f, f.front + 0.03f}, {0.38f, 0.18f, 0.06f}, kHeadLamp);
    p.body.box({side * (f.w / 2 + 0.2f), top - 0.3f, f.front + 0.1f}, {0.4f, 0.05f, 0.05f}, kChrome);
    p.body.box({side * (f.w / 2 + 0.38f), top - 0.55f, f.front + 0.12f}, {0.06f, 0.45f, 0.18f}, kTrim);
  }
}

void tractorBody(Parts& p, const VehicleShape& s, const Frame& f) {
  // The wheels the data gives: small steered ones in front, big driven ones behind.
  float rearZ = f.rear + 1, rearY = f.floor - 0.5f, rearR = 0;
  for (const WheelShape& w : s.wheels)
    if (w.radius > rearR) rearZ = w.hub.z, rearY = w.hub.y, rearR = w.radius;
  const float hoodTop = f.floor + f.h * 0.62f;
  // Engine hood from the front to the cab, narrower than the track.
  p.body.taperedBox({0, f.floor, (f.front + rearZ + 0.5f) / 2},
                    {f.w * 0.55f, hoodTop - f.floor, f.front - rearZ - 0.5f}, 0.9f, 0.97f, s.paint);
  p.body.box({0, f.floor + 0.25f, f.front + 0.15f}, {f.w * 0.7f, 0.45f, 0.3f}, kTrim);  // front weights
  p.body.box({0, hoodTop - 0.3f, f.front + 0.01f}, {f.w * 0.4f, 0.35f, 0.04f}, kTrim);  // grille
  for (const float side : {-1.0f, 1.0f})
    p.head.box({side * f.w * 0.18f, hoodTop - 0.08f, f.front + 0.02f}, {0.24f, 0.12f, 0.05f}, kHeadLamp);
  // The cab over the rear axle: glass all round between four posts.
  const float cabFront = rearZ + 0.55f, cabRear = rearZ - 0.75f, cabBottom = hoodTop - 0.1f,
              cabTop = f.top + 0.6f;
  const float cw = f.w * 0.7f;
  p.body.box({0, cabBottom - 0.05f, (cabFront + cabRear) / 2}, {cw + 0.1f, 0.1f, cabFront - cabRear + 0.1f},
             kTrim);
  for (const float sx : {-1.0f, 1.0f})
    for (const float z : {cabFront, cabRear})
      p.body.box({sx * cw / 2, (cabBottom + cabTop) / 2, z}, {0.08f, cabTop - cabBottom, 0.08f}, s.cabPaint);
  const float gx = cw / 2 - 0.01f;
  p.glass.quad({-gx, cabBottom, cabFront}, {gx, cabBottom, cabFront}, {gx, cabTop, cabFront},
               {-gx, cabTop, cabFront}, kGlass);
  p.glass.quad({gx, cabBottom, cabRear}, {-gx, cabBottom, cabRear}, {-gx, cabTop, cabRear},
               {gx, cabTop, cabRear}, kGlass);
  p.glass.quad({gx, cabBottom, cabFront}, {gx, cabBottom, cabRear}, {gx, cabTop, cabRear},
               {gx, cabTop, cabFront}, kGlass);
  p.glass.quad({-gx, cabBottom, cabRear}, {-gx, cabBottom, cabFront}, {-gx, cabTop, cabFront},
               {-gx, cabTop, cabRear}, kGlass);
  const Vec3 o = s.roofOrigin;
  p.roof.box(Vec3{0, cabTop + 0.06f, (cabFront + cabRear) / 2} - o,
             {cw + 0.3f, 0.12f, cabFront - cabRear + 0.4f}, s.cabPaint);
  p.roof.box(Vec3{0, cabTop + 0.16f, (cabFront + cabRear) / 2} - o, {0.3f, 0.1f, 0.3f},
             {0.95f, 0.45f, 0.05f});
  // Big fenders over the rear wheels, the exhaust up through the hood, a hitch behind.
  for (const float side : {-1.0f, 1.0f}) {
    const float x = side * (f.w / 2 - 0.1f);
    for (const float a : {-60.0f, -25.0f, 25.0f, 60.0f}) {
      const float rad = a * engine::kPi / 180, r = rearR + 0.12f;
      p.body.box({x, rearY + r * std::cos(rad), rearZ + r * std::sin(rad)}, {0.75f, 0.06f, r * 0.7f}, s.paint,
                 Quat::euler(a, 0, 0));
    }
  }
  p.body.cylinder({f.w * 0.15f, hoodTop, f.front - 0.6f}, Vec3::up(), 0.07f, 1.0f, 10, kChrome);
  p.body.box({0, f.floor + 0.1f, f.rear - 0.2f}, {0.6f, 0.15f, 0.4f}, kTrim);
  for (const float side : {-1.0f, 1.0f}) {
    const float x = side * (f.w / 2 - 0.35f), z = cabRear - 0.05f;
    p.tail.box({x, cabBottom + 0.2f, z}, {0.16f, 0.12f, 0.05f}, kTailLamp);
    p.brake.box({x, cabBottom + 0.35f, z}, {0.16f, 0.12f, 0.05f}, kBrakeLamp);
    p.reverse.box({x, cabBottom + 0.5f, z}, {0.16f, 0.1f, 0.05f}, kReverseLamp);
  }
}

void craneBody(Parts& p, const VehicleShape& s, const Frame& f, float zFront) {
  const float length = zFront - f.rear, deckY = f.wheelTop + 0.05f;
  p.body.box({0, deckY, zFront - length / 2}, {f.w, 0.25f, length}, shade(s.paint, 0.8f));
  // Outrigger boxes, the turret with its counterweight, and the boom laid forward over the cab.
  for (const float z : {zFront - 0.5f, f.rear + 0.6f})
    p.body.box({0, deckY - 0.25f, z}, {f.w + 0.3f, 0.3f, 0.45f}, kTrim);
  const float turretZ = f.rear + 1.6f;
  p.body.cylinder({0, deckY + 0.12f, turretZ}, Vec3::up(), 0.9f, 0.35f, 16, kTrim);
  p.body.box({0, deckY + 0.95f, turretZ - 0.2f}, {f.w * 0.85f, 1.2f, 2.2f}, s.paint);
  p.body.box({0, deckY + 0.8f, turretZ - 1.5f}, {f.w * 0.8f, 0.9f, 0.6f}, kSteel);
  const float boomY = f.top + 0.55f, boomLength = f.l - 1.4f;
  const float pivotY = deckY + 1.4f;
  const Vec3 boomDir = Vec3{0, boomY - pivotY, boomLength}.normalized();
  const float pitch = -std::atan2(boomDir.y, boomDir.z) * 180 / engine::kPi;
  p.body.taperedBox({0, pivotY - 0.35f, turretZ + boomLength / 2}, {0.7f, 0.7f, boomLength}, 0.8f, 1.0f,
                    s.paint, Quat::euler(pitch, 0, 0));
  p.body.box({0, f.top + 0.15f, zFront - 0.9f}, {0.9f, 0.3f, 0.2f}, kTrim);  // boom rest over the cab
  p.body.box({0, boomY - 0.6f, turretZ + boomLength + 0.05f}, {0.3f, 0.5f, 0.3f}, kTrim);  // hook block
}

void mixerBody(Parts& p, const VehicleShape& s, const Frame& f, float zFront) {
  const float length = zFront - f.rear, deckY = f.wheelTop;
  p.body.box({0, deckY, zFront - length / 2}, {f.w - 0.3f, 0.2f, length}, kTrim);
  // The drum: a wide middle tapering to both ends, tilted up to the rear, banded in two colours.
  const Vec3 axis = Vec3{0, 0.22f, -1}.normalized();
  const float r = std::min(f.w / 2 - 0.05f, f.h * 0.75f);
  const Vec3 start{0, deckY + r * 0.85f, zFront - 0.2f};
  const float frontCone = length * 0.3f, middle = length * 0.35f, backCone = length * 0.28f;
  p.body.frustum(start, axis, r * 0.45f, r, frontCone, 18, s.paint);
  const int bands = 4;
  for (int i = 0; i < bands; ++i)
    p.body.cylinder(start + axis * (frontCone + middle * static_cast<float>(i) / bands), axis, r,
                    middle / bands, 18, i % 2 ? s.paint : s.cabPaint, false);
  p.body.frustum(start + axis * (frontCone + middle), axis, r, r * 0.4f, backCone, 18, s.paint);
  // Its stand at the rear, the chute and the water tank.
  p.body.box({0, deckY + 0.6f, f.rear + 0.35f}, {1.2f, 1.2f, 0.3f}, kTrim);
  p.body.box({0, deckY + 0.4f, f.rear - 0.3f}, {0.45f, 0.12f, 1.0f}, kSteel, Quat::euler(25, 0, 0));
  p.body.cylinder({-f.w / 2 + 0.35f, deckY + 0.4f, zFront - 0.1f}, Vec3::up(), 0.3f, 1.0f, 12, kSteel);
}

void fireBody(Parts& p, const VehicleShape& s, const Frame& f, float zFront) {
  const float length = zFront - f.rear, top = f.top + 0.1f;
  p.body.box({0, (f.floor + top) / 2, zFront - length / 2}, {f.w, top - f.floor, length}, s.paint);
  // Locker shutters along both sides and a white stripe.
  const int lockers = 4;
  for (int i = 0; i < lockers; ++i) {
    const float z = zFront - (static_cast<float>(i) + 0.5f) * length / lockers;
    for (const float side : {-1.0f, 1.0f})
      p.body.box({side * (f.w / 2 + 0.015f), f.floor + (top - f.floor) * 0.58f, z},
                 {0.03f, (top - f.floor) * 0.6f, length / lockers - 0.15f}, kSteel);
  }
  for (const float side : {-1.0f, 1.0f})
    p.body.box({side * (f.w / 2 + 0.02f), f.floor + 0.2f, 0}, {0.03f, 0.12f, f.l - 0.3f}, s.cabPaint);
  // The ladder on the roof, running on over the cab.
  const float ladderY = top + 0.25f, ladderLength = f.l - 0.6f;
  for (const float side : {-1.0f, 1.0f})
    p.body.box({side * 0.45f, ladderY, -0.1f}, {0.08f, 0.12f, ladderLength}, kChrome);
  for (int i = 0; i < static_cast<int>(ladderLength / 0.45f); ++i)
    p.body.box({0, ladderY, -0.1f - ladderLength / 2 + 0.2f + 0.45f * static_cast<float>(i)},
               {0.9f, 0.05f, 0.06f}, kChrome);
  for (const float z : {f.rear + 0.6f, zFront - 0.5f})
    p.body.box({0, top + 0.1f, z}, {0.3f, 0.2f, 0.2f}, kTrim);
}

void towBody(Parts& p, const VehicleShape& s, const Frame& f, float zFront) {
  const float length = zFront - f.rear, bedY = f.wheelTop + 0.05f;
  p.body.box({0, bedY, zFront - length / 2}, {f.w, 0.25f, length}, shade(s.paint, 0.85f));
  // Tool boxes along the bed's sides, and the wrecker's A-frame rising to the tail.
  for (const float side : {-1.0f, 1.0f})
    p.body.box({side * (f.w / 2 - 0.3f), bedY + 0.45f, zFront - length * 0.35f}, {0.6f, 0.7f, length * 0.55f},
               s.paint);
  const float baseZ = zFront - length * 0.55f, tipZ = f.rear - 0.6f, tipY = f.top + 1.0f;
  for (const float side : {-1.0f, 1.0f}) {
    const Vec3 base{side * 0.5f, bedY + 0.1f, baseZ}, tip{side * 0.12f, tipY, tipZ};
    const Vec3 d = tip - base;
    p.body.cylinder(base, d.normalized(), 0.1f, d.length(), 8, kTrim);
  }
  p.body.cylinder({0, tipY, tipZ}, Vec3{0, -1, 0}, 0.02f, 1.4f, 6, kSteel);  // the cable
  p.body.box({0, tipY - 1.5f, tipZ}, {0.25f, 0.25f, 0.12f}, kTrim);          // the hook
  p.body.box({0, bedY - 0.2f, f.rear - 0.5f}, {1.4f, 0.15f, 0.9f}, kSteel);  // wheel lift
}

void loggingBody(Parts& p, const VehicleShape& s, const Frame& f, float zFront) {
  const float length = zFront - f.rear, bedY = f.wheelTop + 0.05f;
  p.body.box({0, bedY, zFront - length / 2}, {f.w * 0.7f, 0.25f, length}, kTrim);
  // The headache rack behind the cab, stake pairs on bolsters, and a stack of logs.
  p.body.box({0, bedY + f.h * 0.55f, zFront - 0.1f}, {f.w, f.h * 1.1f, 0.12f}, s.cabPaint);
  const float logTop = bedY + 1.5f;
  for (const float z : {zFront - 1.0f, zFront - length / 2, f.rear + 0.8f}) {
    p.body.box({0, bedY + 0.2f, z}, {f.w, 0.2f, 0.3f}, kTrim);
    for (const float side : {-1.0f, 1.0f})
      p.body.box({side * (f.w / 2 - 0.05f), bedY + 0.9f, z}, {0.1f, 1.6f, 0.12f}, kSteel);
  }
  const float r = 0.28f;
  int row = 0;
  for (float y = bedY + 0.3f + r; y + r <= logTop + 0.01f; y += 2 * r * 0.88f, ++row) {
    const int count = row % 2 ? 3 : 4;
    for (int k = 0; k < count; ++k) {
      const float x = (static_cast<float>(k) - (static_cast<float>(count) - 1) / 2) * 2 * r;
      p.body.cylinder({x, y, f.rear - 0.5f}, {0, 0, 1}, r * (0.9f + 0.1f * static_cast<float>(k % 2)),
                      length - 0.2f + 0.5f, 10, kWood, false);
      p.body.cylinder({x, y, f.rear - 0.52f}, {0, 0, 1}, r * 0.85f, 0.02f, 10, kWoodEnd);
    }
  }
}

void flatbedBody(Parts& p, const VehicleShape& s, const Frame& f, float zFront) {
  const float length = zFront - f.rear, deckY = f.floor + 0.35f;
  // A gooseneck stepping down to a long low deck, ramps folded up at the tail.
  p.body.box({0, f.wheelTop + 0.15f, zFront - 0.6f}, {f.w, 0.3f, 1.2f}, s.paint);
  p.body.box({0, deckY, zFront - 1.2f - (length - 1.2f) / 2}, {f.w, 0.3f, length - 1.2f}, s.paint);
  for (const float side : {-1.0f, 1.0f})
    p.body.box({side * 0.7f, deckY + 0.8f, f.rear + 0.25f}, {0.6f, 1.6f, 0.12f}, kSteel,
               Quat::euler(-12, 0, 0));
  // The load: a transformer with cooling fins and insulators, chained down.
  const float loadLength = length * 0.42f, loadZ = zFront - 1.6f - loadLength / 2, loadH = f.h * 0.9f;
  p.body.box({0, deckY + 0.15f + loadH / 2, loadZ}, {f.w - 0.4f, loadH, loadLength}, {0.24f, 0.36f, 0.30f});
  for (int i = 0; i < 5; ++i)
    for (const float side : {-1.0f, 1.0f})
      p.body.box({side * (f.w / 2 - 0.12f), deckY + 0.15f + loadH * 0.45f,
                  loadZ - loadLength / 2 + 0.3f + static_cast<float>(i) * (loadLength - 0.6f) / 4},
                 {0.16f, loadH * 0.7f, 0.05f}, kSteel);
  for (int i = 0; i < 3; ++i)
    p.body.frustum({(static_cast<float>(i) - 1) * 0.55f, deckY + 0.15f + loadH, loadZ}, Vec3::up(), 0.12f,
                   0.07f, 0.6f, 8, {0.55f, 0.35f, 0.25f});
}

Mesh wheelMesh(float radius) {
  MeshBuilder m;
  const float width = kTyreWidth + std::max(0.0f, radius - 0.6f) * 0.6f;
  // Along y as the tyre object lies: a tread of alternating shade, then the rim on both faces.
  const int lugs = 20;
  const Vec3 base{0, -width / 2, 0};
  m.cylinder(base, Vec3::up(), radius, width, lugs, kTyre);
  m.cylinder(base + Vec3{0, width * 0.2f, 0}, Vec3::up(), radius + 0.03f, width * 0.6f, lugs,
             shade(kTyre, 1.6f), false);
  for (const float side : {-1.0f, 1.0f}) {
    const Vec3 face{0, side * (width / 2), 0};
    const Vec3 out{0, side, 0};
    m.cylinder(face - out * 0.01f, out, radius * 0.62f, 0.03f, 14, kChrome);
    m.cylinder(face + out * 0.02f, out, radius * 0.22f, 0.05f, 10, shade(kChrome, 0.7f));
    for (int k = 0; k < 6; ++k) {
      const float a = 2 * engine::kPi * static_cast<float>(k) / 6;
      m.box(face + out * 0.025f + Vec3{std::cos(a) * radius * 0.38f, 0, std::sin(a) * radius * 0.38f},
            {0.05f, 0.02f, 0.05f}, kTrim);
    }
  }
  return m.take();
}

// ---- trailers ------------------------------------------------------------------

// A mudguard over each pair of trailer wheels: a flat plate above the tyres.
void trailerGuards(MeshBuilder& m, const TrailerShape& s) {
  for (const WheelShape& w : s.wheels)
    m.box({w.hub.x, w.hub.y + w.radius + 0.08f, w.hub.z}, {kTyreWidth + 0.1f, 0.05f, 2 * w.radius + 0.2f},
          kTrim);
}

// Tail lamps and a bumper bar across the rear at `y`, the rear face at `z`.
void trailerTail(MeshBuilder& body, MeshBuilder& lamps, float width, float y, float z) {
  body.box({0, y, z - 0.05f}, {width - 0.2f, 0.18f, 0.12f}, kTrim);
  for (const float side : {-1.0f, 1.0f})
    lamps.box({side * (width / 2 - 0.3f), y + 0.2f, z - 0.02f}, {0.3f, 0.14f, 0.05f}, kTailLamp);
}

void boxTrailer(MeshBuilder& m, MeshBuilder& lamps, const TrailerShape& s) {
  const float w = s.size.x, bottom = s.centre.y - s.size.y / 2, top = s.centre.y + s.size.y / 2;
  const float front = s.centre.z + s.size.z / 2, rear = s.centre.z - s.size.z / 2;
  m.box(s.centre, s.size, s.paint);
  // Roof rim, the rear doors' seam and a rub rail along each side.
  m.box({0, top + 0.03f, s.centre.z}, {w + 0.06f, 0.06f, s.size.z + 0.04f}, shade(s.paint, 0.7f));
  m.box({0, s.centre.y, rear - 0.01f}, {0.05f, s.size.y - 0.1f, 0.02f}, kTrim);
  for (const float side : {-1.0f, 1.0f})
    m.box({side * (w / 2 + 0.02f), bottom + 0.25f, s.centre.z}, {0.03f, 0.12f, s.size.z * 0.96f},
          shade(s.paint, 0.6f));
  // The frame under the body down to the axles, and the kingpin plate.
  const float frameY = bottom - 0.15f;
  for (const float side : {-1.0f, 1.0f})
    m.box({side * 0.5f, frameY, s.centre.z}, {0.2f, 0.3f, s.size.z - 0.2f}, kTrim);
  m.box({0, bottom - 0.04f, s.hitchPoint.z - 0.6f}, {1.6f, 0.08f, 2.0f}, kSteel);
  m.cylinder({0, bottom - 0.3f, s.hitchPoint.z}, Vec3::up(), 0.08f, 0.3f, 8, kChrome);
  // Landing legs a third of the way back, with their feet on the ground and a crank.
  const float legZ = front - s.size.z * 0.28f, legTop = bottom - 0.05f;
  for (const float side : {-1.0f, 1.0f}) {
    const float x = side * 0.9f;
    m.box({x, (legTop + s.groundY + 0.1f) / 2, legZ}, {0.16f, legTop - s.groundY - 0.1f, 0.16f}, kSteel);
    m.box({x, s.groundY + 0.05f, legZ}, {0.4f, 0.1f, 0.4f}, kTrim);
  }
  m.box({0, legTop - 0.6f, legZ}, {1.8f, 0.08f, 0.08f}, kSteel);
  m.box({w / 2 - 0.15f, legTop - 0.5f, legZ}, {0.3f, 0.06f, 0.06f}, kChrome);
  // The under-run bumper hung at the rear, tail lamps over it, and the guards.
  float hubY = bottom;
  for (const WheelShape& wh : s.wheels) hubY = std::min(hubY, wh.hub.y);
  for (const float side : {-1.0f, 1.0f})
    m.box({side * 0.8f, (bottom + hubY) / 2, rear + 0.15f}, {0.1f, bottom - hubY, 0.1f}, kTrim);
  trailerTail(m, lamps, w, hubY, rear + 0.15f);
  lamps.box({0, bottom + 0.15f, rear - 0.02f}, {0.6f, 0.08f, 0.04f}, kTailLamp);
  trailerGuards(m, s);
}

void farmTrailer(MeshBuilder& m, MeshBuilder& lamps, const TrailerShape& s) {
  const float w = s.size.x, bottom = s.centre.y - s.size.y / 2, top = s.centre.y + s.size.y / 2;
  const float front = s.centre.z + s.size.z / 2, rear = s.centre.z - s.size.z / 2, floorT = 0.12f;
  // An open bed: a floor and four sides with a rail on top, stakes on the sides.
  m.box({0, bottom + floorT / 2, s.centre.z}, {w, floorT, s.size.z}, shade(s.paint, 0.8f));
  const float sideH = top - bottom - floorT, sideY = bottom + floorT + sideH / 2;
  for (const float side : {-1.0f, 1.0f}) {
    m.box({side * (w / 2 - 0.04f), sideY, s.centre.z}, {0.08f, sideH, s.size.z}, s.paint);
    m.box({side * (w / 2 - 0.04f), top + 0.03f, s.centre.z}, {0.12f, 0.06f, s.size.z + 0.04f}, kTrim);
    for (int i = 1; i < 4; ++i)
      m.box({side * (w / 2 + 0.01f), sideY, rear + s.size.z * static_cast<float>(i) / 4},
            {0.06f, sideH, 0.1f}, shade(s.paint, 0.65f));
  }
  for (const float z : {front - 0.04f, rear + 0.04f}) {
    m.box({0, sideY, z}, {w - 0.16f, sideH, 0.08f}, s.paint);
    m.box({0, top + 0.03f, z}, {w, 0.06f, 0.12f}, kTrim);
  }
  // Beams under the bed, the axle, and an A-frame drawbar to the eye.
  for (const float side : {-1.0f, 1.0f})
    m.box({side * 0.6f, bottom - 0.1f, s.centre.z}, {0.14f, 0.2f, s.size.z - 0.1f}, kTrim);
  if (!s.wheels.empty()) {
    const WheelShape& a = s.wheels.front();
    m.cylinder({-std::fabs(a.hub.x), a.hub.y, a.hub.z}, {1, 0, 0}, 0.07f, 2 * std::fabs(a.hub.x), 8, kSteel);
  }
  const Vec3 eye = s.hitchPoint;
  for (const float side : {-1.0f, 1.0f}) {
    const Vec3 base{side * 0.6f, bottom - 0.1f, front - 0.1f};
    const Vec3 d = Vec3{0, eye.y, eye.z - 0.15f} - base;
    m.cylinder(base, d.normalized(), 0.06f, d.length(), 8, kTrim);
  }
  m.cylinder({0, eye.y, eye.z - 0.2f}, {0, 0, 1}, 0.1f, 0.25f, 10, kSteel);  // the eye
  trailerTail(m, lamps, w, bottom - 0.05f, rear);
  trailerGuards(m, s);
}

void poleTrailer(MeshBuilder& m, MeshBuilder& lamps, const TrailerShape& s) {
  const float w = s.size.x, bottom = s.centre.y - s.size.y / 2;
  // The bogie frame over the axles, the bolster across it and a stake at each end.
  m.box({0, bottom + 0.1f, s.centre.z}, {1.3f, 0.2f, s.size.z}, kTrim);
  const float bolsterY = s.centre.y + s.size.y / 2 - 0.15f;
  m.box({0, bolsterY, s.centre.z}, {w, 0.3f, 0.45f}, s.paint);
  m.box({0, (bottom + bolsterY) / 2, s.centre.z}, {0.5f, bolsterY - bottom, 0.4f}, shade(s.paint, 0.7f));
  for (const float side : {-1.0f, 1.0f})
    m.box({side * (w / 2 - 0.06f), bolsterY + 0.85f, s.centre.z}, {0.12f, 1.4f, 0.14f}, kSteel);
  // The reach: a pole from the bogie forward to the eye, stayed by two braces.
  const Vec3 eye = s.hitchPoint;
  const Vec3 base{0, bottom + 0.15f, s.centre.z - s.size.z / 2 + 0.1f};
  const Vec3 d = eye - base;
  m.cylinder(base, d.normalized(), 0.11f, d.length(), 10, kSteel);
  for (const float side : {-1.0f, 1.0f}) {
    const Vec3 from{side * 0.6f, bottom + 0.1f, s.centre.z + s.size.z / 2};
    const Vec3 to = base + d * 0.45f;
    m.cylinder(from, (to - from).normalized(), 0.05f, (to - from).length(), 6, kTrim);
  }
  m.cylinder({0, eye.y, eye.z - 0.2f}, {0, 0, 1}, 0.13f, 0.25f, 10, kTrim);
  // A short load of logs on the bolster, butts at the rear.
  const float r = 0.26f;
  for (int k = 0; k < 4; ++k) {
    const float x = (static_cast<float>(k) - 1.5f) * 2 * r;
    const float z0 = s.centre.z - 1.8f;
    m.cylinder({x, bolsterY + 0.15f + r, z0}, {0, 0, 1}, r * (0.9f + 0.1f * static_cast<float>(k % 2)),
               eye.z - z0 - 0.6f, 10, kWood, false);
    m.cylinder({x, bolsterY + 0.15f + r, z0 - 0.02f}, {0, 0, 1}, r * 0.85f, 0.02f, 10, kWoodEnd);
  }
  trailerTail(m, lamps, 1.6f, bottom, s.centre.z - s.size.z / 2);
  trailerGuards(m, s);
}

}  // namespace

TrailerShape trailerShape(const TrailerModel& model) {
  TrailerShape shape;
  shape.style = model.body.style;
  shape.size = model.body.size;
  shape.centre = model.body.centre;
  shape.paint = model.body.colour;
  shape.hitchPoint = model.settings.hitchPoint;
  shape.groundY = 0;
  for (const vehicle::WheelSettings& w : model.settings.wheels) {
    const Vec3 hub = w.position - Vec3{0, w.suspensionRestLength, 0};
    shape.wheels.push_back({hub, w.radius});
    shape.groundY = std::min(shape.groundY, hub.y - w.radius);
  }
  return shape;
}

TrailerMeshes buildTrailerMeshes(const TrailerShape& s) {
  MeshBuilder body, lamps;
  switch (s.style) {
    case TrailerStyle::Farm:
      farmTrailer(body, lamps, s);
      break;
    case TrailerStyle::Pole:
      poleTrailer(body, lamps, s);
      break;
    default:
      boxTrailer(body, lamps, s);
      break;
  }
  TrailerMeshes out{body.take(), lamps.take(), {}};
  for (const WheelShape& w : s.wheels) out.wheels.push_back(wheelMesh(w.radius));
  return out;
}

std::optional<BodyStyle> bodyStyle(std::string_view name) {
  static constexpr std::pair<std::string_view, BodyStyle> kNames[] = {
      {"box", BodyStyle::Box},         {"tipper", BodyStyle::Tipper}, {"bus", BodyStyle::Bus},
      {"tractor", BodyStyle::Tractor}, {"crane", BodyStyle::Crane},   {"mixer", BodyStyle::Mixer},
      {"fire", BodyStyle::FireEngine}, {"tow", BodyStyle::Tow},       {"logging", BodyStyle::Logging},
      {"flatbed", BodyStyle::Flatbed}};
  for (const auto& [key, style] : kNames)
    if (key == name) return style;
  return std::nullopt;
}

VehicleMeshes buildVehicleMeshes(const VehicleShape& s) {
  Parts p;
  const Frame f = frameOf(s);
  const float cabRear = f.front - f.cabLength;
  const float bodyFront = cabRear - 0.15f;
  const float roofZ = f.front - f.cabLength / 2;
  switch (s.style) {
    case BodyStyle::Bus:
      busBody(p, s, f);
      roofSlab(p, s, f, f.front - 2.0f, 1.6f, f.w * 0.55f, f.top + 0.1f, false);  // the air conditioner
      running(p, s, f, 0, false);
      break;
    case BodyStyle::Tractor:
      tractorBody(p, s, f);
      break;
    case BodyStyle::FireEngine: {
      // A crew cab a seat row longer than the data's cab.
      const float crew = std::min(f.cabLength + 1.0f, f.l * 0.38f);
      cab(p, f, f.front, crew, f.top, s.paint, false);
      roofSlab(p, s, f, f.front - crew / 2, crew * 0.96f, f.w * 0.96f, f.top, false);
      p.roof.box(Vec3{0, f.top + 0.22f, f.front - 0.4f} - s.roofOrigin, {f.w * 0.75f, 0.14f, 0.25f},
                 {0.9f, 0.08f, 0.06f});
      fireBody(p, s, f, f.front - crew - 0.1f);
      running(p, s, f, f.front - crew - 0.05f, false);
      break;
    }
    default: {
      cab(p, f, f.front, f.cabLength, f.top, s.cabPaint);
      roofSlab(p, s, f, roofZ, f.cabLength * 0.96f, f.w * 0.96f, f.top,
               s.style == BodyStyle::Tow || s.style == BodyStyle::Crane || s.style == BodyStyle::Tipper);
      switch (s.style) {
        case BodyStyle::Tipper:
          tipperBody(p, s, f, bodyFront);
          break;
        case BodyStyle::Crane:
          craneBody(p, s, f, bodyFront);
          break;
        case BodyStyle::Mixer:
          mixerBody(p, s, f, bodyFront);
          break;
        case BodyStyle::Tow:
          towBody(p, s, f, bodyFront);
          break;
        case BodyStyle::Logging:
          loggingBody(p, s, f, bodyFront);
          break;
        case BodyStyle::Flatbed:
          flatbedBody(p, s, f, bodyFront);
          break;
        default:
          boxBody(p, s, f, bodyFront);
          break;
      }
      running(p, s, f, cabRear - 0.08f);
      break;
    }
  }
  VehicleMeshes out{p.body.take(), p.glass.take(), p.roof.take(),    p.head.take(),
                    p.tail.take(), p.brake.take(), p.reverse.take(), {}};
  for (const WheelShape& w : s.wheels) out.wheels.push_back(wheelMesh(w.radius));
  return out;
}

}  // namespace world
