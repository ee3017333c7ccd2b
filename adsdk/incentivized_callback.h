// The receiver of rewarded-video rewards that the ad SDK calls.
#pragma once

namespace adsdk {

class IuserInIcentivizedCallback {
 public:
  virtual ~IuserInIcentivizedCallback() = default;
  // Grant the user the reward for a rewarded video watched to the end.
  virtual void incentivizeUsers() = 0;
};

}  // namespace adsdk
