#include "course/spikes_hit.h"

#include "course/attempt_failure.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/legacy_animation.h"
#include "progress/object_names.h"

namespace course {
namespace {

// The blast: ten thousand newtons up and a million backwards (world axes, z
// forward), acting for one physics step, so what it does depends on the mass.
constexpr engine::Vec3 kBlastForce{0, 10000, -1000000};

}  // namespace

void Pplayer::onTriggerEnter(engine::Collider& other) {
  engine::SceneObject& spikes = other.object();
  if (!spikes.compareTag(progress::names::kSpikesTag)) return;

  if (blastobj) blastobj->setActive(true);
  if (auto* body = object().getComponent<engine::Rigidbody>())
    body->addForce(kBlastForce, engine::ForceMode::Force);
  if (auto* animation = spikes.getComponentInParent<engine::LegacyAnimation>()) animation->setEnabled(false);
  // One spike object per course: the tag's one object is the one touched.
  if (engine::SceneObject* found = engine::Engine::current().findWithTag(progress::names::kSpikesTag))
    found->setActive(false);
  announceFailure({FailText, FailHint, rcpanel}, FailCause::Spikes);
  startRoutine(levelFail());
}

engine::Routine Pplayer::levelFail() {
  co_await engine::seconds(kFailPanelDelay);
  if (engine::SceneObject* outer = showFailPanel(FailPanel, FailBanner::InitBigTopLeft)) outerr = outer;
}

}  // namespace course
