// The game's sounds on the objects that make them. The clips are made only in
// an engine with an AudioSystem (a window); headless runs make none.
#pragma once

namespace engine {
class SceneObject;
}

namespace scenes {

// Every button click that does something plays the click, through the running
// engine's AudioSystem when it has one (windowed runs). Safe to call again.
void connectClickSound();
// The engine note on a vehicle model's topmost object (the one with the
// VehicleController): looping while the model is switched on.
void addEngineSound(engine::SceneObject& vehicle);
// The goal's arrival effect: the chime when it is switched on.
void addArrivalSound(engine::SceneObject& effect);
// The spike blast: the bang when it is switched on. The same touch mutes the
// listener, so the blast is heard over the listener volume.
void addBlastSound(engine::SceneObject& blast);

}  // namespace scenes
