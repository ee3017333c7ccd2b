/*
 * Turns world data into drawn objects. The functions below mostly follow one path: describe in a
 * text key what a mesh depends on, fetch the mesh through sharedOnce under that key, then attach
 * it with a material, through show on a new child or directly on one that exists. Geometry is
 * shared between objects with equal keys, while materials are put together on each call and take
 * no part in the keys. A value that changes a mesh's geometry therefore has to be in its key.
 * Roofs, tyres and the turbine's rotor go on objects the caller has already made, so those must
 * exist first.
 */
#include "world/scene_look.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/mesh.h"
#include "vehicle/vehicle_lamps.h"
#include "vehicle/vehicle_settings.h"
#include "world/bay.h"
#include "world/course_look.h"
#include "world/hazards.h"
#include "world/mesh_cache.h"
#include "world/props.h"
#include "world/vehicle_data.h"
#include "world/vehicle_model.h"

namespace world {
namespace {

using engine::Color;
using engine::Material;
using engine::SceneObject;
using engine::SurfaceTexture;
using engine::Vec3;

// Emissive defaults to clear, so a surface glows only where the caller passes a colour, as the
// head and tail lamps, the nitro pad and the bay's outline do.
Material finish(SurfaceTexture texture, float uvScale, float specular, float shininess,
                Color emissive = Color::clear()) {
  Material m;
  m.texture = texture;
  m.uvScale = uvScale;
  m.specular = specular;
  m.shininess = shininess;
  m.emissive = emissive;
  return m;
}

// The returned component lets a caller keep hold of what was drawn: showBay hands it on and
// showVehicle stores its address for the lamps.
engine::MeshInstance& show(engine::Scene& s, const std::string& name, SceneObject& parent,
                           std::shared_ptr<const engine::Mesh> mesh, const Material& material,
                           bool castShadow = true) {
  auto& o = s.create(name, &parent);
  auto& instance = o.addComponent<engine::MeshInstance>(std::move(mesh), material);
  instance.castShadow = castShadow;
  return instance;
}

// Moves the mesh into shared storage, so the argument's vertex data isn't copied. The const keeps
// one user from altering what the others draw.
std::shared_ptr<const engine::Mesh> shareMesh(engine::Mesh mesh) {
  return std::make_shared<const engine::Mesh>(std::move(mesh));
}

// std::to_string writes six decimals, so {0.5, 1.2, 20} under "barrier" gives "barrier
// 0.500000x1.200000x20.000000", and sizes that differ only beyond the sixth decimal share a key.
// The leading word keeps meshes of different kinds apart when their sizes agree.
std::string sizeKey(const char* what, Vec3 size) {
  return std::string(what) + " " + std::to_string(size.x) + "x" + std::to_string(size.y) + "x" +
         std::to_string(size.z);
}

// A vehicle's meshes, made once for each model's data.
struct VehicleLook {
  // showVehicle and showTrailer fill this struct by position, so reordering the fields means
  // reordering both initialisers. A trailer leaves the parts it lacks null.
  std::shared_ptr<const engine::Mesh> body, glass, roof, headLamps, tailLamps, brakeLamps, reverseLamps;
  std::vector<std::shared_ptr<const engine::Mesh>> wheels;
};

}  // namespace

void showCourse(engine::Scene& s, SceneObject& root, const RoadPath& road, float boundaryY, int level) {
  // The level belongs in the key because it seeds the look: two levels over the same road must not
  // share one.
  std::string data = std::to_string(level) + "/" + std::to_string(boundaryY);
  for (const Vec3& p : road.points)
    data += "/" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
  const auto look = sharedOnce<CourseLook>("course " + fingerprint(data), [&] {
    // The seed is the level plus one, so level 0 builds with seed 1.
    return buildCourseLook(road, boundaryY, static_cast<uint32_t>(level) + 1);
  });
  auto& group = s.create("Look", &root);
  // Of the course's meshes only the structure and the scenery keep the default shadow; the ground,
  // the water and the road's surfaces pass false.
  show(s, "Ground", group, look->ground, finish(SurfaceTexture::Grass, 0.125f, 0.03f, 8), false);
  show(s, "Water", group, look->water, finish(SurfaceTexture::Water, 0.05f, 0.7f, 90), false);
  show(s, "RoadSurface", group, look->asphalt, finish(SurfaceTexture::Asphalt, 0.25f, 0.12f, 16), false);
  // A course without a stunt ramp has nothing to draw there.
  if (!look->ramps->indices.empty())
    show(s, "RampSurface", group, look->ramps, finish(SurfaceTexture::Concrete, 0.25f, 0.1f, 16), false);
  show(s, "RoadMarkings", group, look->markings, finish(SurfaceTexture::None, 1, 0.15f, 16), false);
  show(s, "RoadStructure", group, look->concrete, finish(SurfaceTexture::Concrete, 0.25f, 0.05f, 12));
  show(s, "Scenery", group, look->scenery, finish(SurfaceTexture::None, 1, 0.06f, 12));
}

void showWall(engine::Scene& s, SceneObject& wall, Vec3 size) {
  // Height alone decides: 0.5 m gives a rail, 1.2 m a barrier, and exactly 1 m is still a barrier.
  const bool rail = size.y < 1;
  const auto mesh = sharedOnce<engine::Mesh>(sizeKey(rail ? "rail" : "barrier", size),
                                             [&] { return rail ? railMesh(size) : barrierMesh(size); });
  show(s, "Barrier", wall, mesh, finish(SurfaceTexture::Concrete, 0.5f, 0.08f, 16));
}

void showSpikes(engine::Scene& s, SceneObject& trap, Vec3 size) {
  // Half the height is how far the volume's floor, the road, lies below its centre: 0.2 for a
  // volume 0.4 high.
  const auto mesh =
      sharedOnce<engine::Mesh>(sizeKey("spikes", size), [&] { return spikeStripMesh(size, size.y / 2); });
  show(s, "SpikeStrip", trap, mesh, finish(SurfaceTexture::Metal, 1, 0.5f, 48));
}

// The height above the road is the only input to the mesh, so pads at equal heights share one.
void showNitroPad(engine::Scene& s, SceneObject& pickup, float aboveRoad) {
  const auto mesh = sharedOnce<engine::Mesh>("nitro pad " + std::to_string(aboveRoad),
                                             [&] { return nitroPadMesh(aboveRoad); });
  show(s, "NitroPad", pickup, mesh, finish(SurfaceTexture::None, 1, 0.3f, 32, {0.05f, 0.45f, 0.6f}), false);
}

engine::MeshInstance& showBay(engine::Scene& s, SceneObject& goal, float width, float length,
                              float surfaceY) {
  const BayLayout layout{width, length, surfaceY};
  // The surface height is part of the key because it is part of the layout the mesh is built from:
  // bays of equal width and length at different heights need separate meshes.
  const std::string key = sizeKey("bay", {layout.width, layout.surfaceY, layout.length});
  // Paint and glow are cached under separate keys, so the first bay of a layout runs buildBay
  // twice and keeps one half each time.
  const auto paint = sharedOnce<engine::Mesh>(key + " paint", [&] { return buildBay(layout).paint; });
  const auto glow = sharedOnce<engine::Mesh>(key + " glow", [&] { return buildBay(layout).glow; });
  show(s, "BayLines", goal, paint, finish(SurfaceTexture::None, 1, 0.15f, 16), false);
  return show(s, "BayGlow", goal, glow, finish(SurfaceTexture::None, 1, 0, 1, {0.9f, 0.42f, 0.04f}), false);
}

void showVehicle(engine::Scene& s, SceneObject& root, const VehicleModel& model) {
  const VehicleShape shape = vehicleShape(model);
  // Models with the same source share one set of meshes. The shape is still worked out on each
  // call, but only a first build uses it.
  const auto look = sharedOnce<VehicleLook>("vehicle " + fingerprint(model.source), [&] {
    VehicleMeshes m = buildVehicleMeshes(shape);
    // The last entry, the wheels, starts empty and is filled below in the order of the built
    // meshes, which the tyre loop relies on.
    VehicleLook out{shareMesh(std::move(m.body)),         shareMesh(std::move(m.glass)),
                    shareMesh(std::move(m.roof)),         shareMesh(std::move(m.headLamps)),
                    shareMesh(std::move(m.tailLamps)),    shareMesh(std::move(m.brakeLamps)),
                    shareMesh(std::move(m.reverseLamps)), {}};
    for (auto& w : m.wheels) out.wheels.push_back(shareMesh(std::move(w)));
    return out;
  });
  const Material paint = finish(SurfaceTexture::None, 1, 0.55f, 48);
  const Material lamp = finish(SurfaceTexture::None, 1, 0.6f, 64);
  show(s, "Bodywork", root, look->body, paint);
  show(s, "Glass", root, look->glass, finish(SurfaceTexture::None, 1, 0.9f, 96));
  show(s, "HeadLamps", root, look->headLamps, finish(SurfaceTexture::None, 1, 0.6f, 64, {1.1f, 1.1f, 0.95f}));
  show(s, "TailLamps", root, look->tailLamps,
       finish(SurfaceTexture::None, 1, 0.6f, 64, {0.35f, 0.02f, 0.01f}));
  // The component gets plain pointers, so both lamp instances must live as long as it uses them.
  // Their material has no emissive colour, so they start unlit.
  auto& lamps = root.addComponent<vehicle::VehicleLamps>();
  lamps.brakeLamps = &show(s, "BrakeLamps", root, look->brakeLamps, lamp);
  lamps.reverseLamps = &show(s, "ReverseLamps", root, look->reverseLamps, lamp);
  if (SceneObject* roof = root.findChild("Roof")) roof->addComponent<engine::MeshInstance>(look->roof, paint);
  const vehicle::VehicleSettings& settings = model.settings;
  // Wheel i always takes mesh i. A wheel without an object name is skipped but still uses up its
  // index: if the second of four has no name, mesh 1 stays unused and the third wheel still gets
  // mesh 2.
  for (size_t i = 0; i < settings.wheels.size() && i < look->wheels.size(); ++i) {
    if (settings.wheels[i].object.empty()) continue;
    SceneObject* wheel = root.findChild(settings.wheels[i].object);
    SceneObject* tyre = wheel ? wheel->findChild("Tyre") : nullptr;
    if (tyre)
      tyre->addComponent<engine::MeshInstance>(look->wheels[i], finish(SurfaceTexture::None, 1, 0.2f, 24));
  }
}

void showTrailer(engine::Scene& s, SceneObject& root, const TrailerModel& model) {
  const TrailerShape shape = trailerShape(model);
  // The key is made from the shape's values. A further shape field that alters the meshes has to
  // be added here, or trailers differing only in that field would share one set.
  std::string data = std::to_string(static_cast<int>(shape.style)) + sizeKey("", shape.size) +
                     sizeKey("", shape.centre) + sizeKey("", shape.hitchPoint) +
                     sizeKey("", {shape.paint.r, shape.paint.g, shape.paint.b});
  for (const WheelShape& w : shape.wheels) data += sizeKey("", w.hub) + std::to_string(w.radius);
  const auto look = sharedOnce<VehicleLook>("trailer " + fingerprint(data), [&] {
    TrailerMeshes m = buildTrailerMeshes(shape);
    // Only the body, tail lamps and wheels are set; the null entries are never shown below.
    VehicleLook out{shareMesh(std::move(m.body)), {}, {}, {}, shareMesh(std::move(m.tailLamps)), {}, {}, {}};
    for (auto& w : m.wheels) out.wheels.push_back(shareMesh(std::move(w)));
    return out;
  });
  show(s, "Bodywork", root, look->body, finish(SurfaceTexture::None, 1, 0.55f, 48));
  show(s, "TailLamps", root, look->tailLamps,
       finish(SurfaceTexture::None, 1, 0.6f, 64, {0.35f, 0.02f, 0.01f}));
  // Counts matched wheels, not children, so other children in between, including the two just
  // added, don't shift the pairing. Wheel children beyond the last mesh stay bare.
  size_t i = 0;
  for (int c = 0; c < root.transform.childCount(); ++c) {
    SceneObject* child = root.child(c);
    if (!child || child->name != "TrailerWheel" || i >= look->wheels.size()) continue;
    child->addComponent<engine::MeshInstance>(look->wheels[i++], finish(SurfaceTexture::None, 1, 0.2f, 24));
  }
}

void showWindTurbine(engine::Scene& s, SceneObject& turbine, SceneObject& firstBlade, Vec3 axle,
                     float towerHeight, float bladeLength) {
  const auto rotor =
      sharedOnce<engine::Mesh>(sizeKey("rotor", {bladeLength, 0, 0}), [&] { return rotorMesh(bladeLength); });
  // The nacelle takes no parameters, so a fixed key serves every turbine.
  const auto nacelle = sharedOnce<engine::Mesh>("nacelle", [] { return nacelleMesh(); });
  const Material paint = finish(SurfaceTexture::None, 1, 0.35f, 40);
  auto& tower = s.create("TowerShell", &turbine);
  // The shell's origin goes to the tower's foot: with the axle at height 0 and a tower of 60 it
  // sits at -60.
  tower.transform.setLocalPosition(axle - Vec3{0, towerHeight, 0});
  // The mesh is asked for 1.6 less than the tower height, 58.4 for 60. The key can hold the full
  // height because the difference is constant.
  tower.addComponent<engine::MeshInstance>(
      sharedOnce<engine::Mesh>(sizeKey("tower", {towerHeight, 0, 0}),
                               [&] { return turbineTowerMesh(towerHeight - 1.6f); }),
      paint);
  // The housing reaches back from the rotor along +z; the rotor's nose points the other way.
  auto& housing = s.create("Nacelle", &turbine);
  housing.transform.setLocalPosition(axle);
  housing.transform.setLocalRotation(engine::Quat::euler(0, 180, 0));
  housing.addComponent<engine::MeshInstance>(nacelle, paint);
  // Hung on the first blade instead of the turbine, so the whole rotor turns with that object. Its
  // half turn matches the housing's.
  auto& spinning = s.create("Rotor", &firstBlade);
  spinning.transform.setLocalRotation(engine::Quat::euler(0, 180, 0));
  spinning.addComponent<engine::MeshInstance>(rotor, paint);
}

}  // namespace world
