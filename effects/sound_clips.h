// The game's sounds, made in code at 48 kHz. Each is made once per process
// and shared; the same samples every run.
#pragma once

#include "engine/audio/audio_clip.h"

namespace effects {

// A diesel's note at idle: firing pulses at 40 Hz with their harmonics, a
// half-order rumble and combustion noise on each pulse. Half a second that
// loops without a seam (whole periods of every part); played faster as the
// engine revs.
engine::ClipHandle engineNoteClip();
// A short soft tick for buttons (25 ms).
engine::ClipHandle clickClip();
// Arrival at the goal: a rising three-note bell jingle (C, E, G), 1.3 s.
engine::ClipHandle arrivalChimeClip();
// A blast: a noise burst whose brightness falls away, over a low thump, 1.5 s.
engine::ClipHandle blastClip();
// Background music: a gentle eight-second loop of four chords with a bass and
// a tick, repeating without a seam.
engine::ClipHandle musicLoopClip();

// The clips freshly made, not the shared copies (tests compare two makings).
engine::AudioClip makeEngineNote();
engine::AudioClip makeClick();
engine::AudioClip makeArrivalChime();
engine::AudioClip makeBlast();
engine::AudioClip makeMusicLoop();

}  // namespace effects
