// A camera: where the view comes from and how wide it is.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {

class Camera : public Behaviour {
  BY_BEHAVIOUR(Camera)
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;   // m
  float farClip = 1000;    // m
  int depth = 0;           // higher draws later (on top)
  // Half the side of the square, ahead of the camera, that the sun's shadows
  // are drawn in (m). The shadow map's texels spread over it: a camera that
  // looks at something close sees sharper shadows with a smaller square.
  float shadowDistance = 70;

  Camera();
  ~Camera() override;

  // The first active and enabled camera on an object tagged "MainCamera".
  static Camera* main();
  // The camera the frame is drawn from: the main one, else the active one of highest depth.
  static Camera* viewing();
};

}  // namespace engine
