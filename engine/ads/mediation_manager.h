// The SDK's manager: the scene object that carries the SDK's settings. The
// game writes the ad unit into it before initialising the SDK with its
// configuration. Whoever builds the scene keeps its object across scene loads.
#pragma once

#include <string>

#include "engine/ads/mediation_sdk.h"
#include "engine/core/behaviour.h"

namespace engine::ads {

class MediationManager : public Behaviour {
  BY_BEHAVIOUR(MediationManager)

 public:
  std::string adUnitId;  // must name one of the app's units for initialisation to succeed

  SdkConfiguration sdkConfiguration() const { return {adUnitId}; }
};

}  // namespace engine::ads
