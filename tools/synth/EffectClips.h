// Synthesises the game's sound effects as WAV files, so that every sound we ship is our own:
//   run            footsteps
//   audio_success  a rising arpeggio
//   audio_fail     a falling buzz
//   boom           an explosion
//   press          a button click
//   flag_plant     a flag knocked into the ground: a wooden tock and a bright blip
//   flag_refuse    a drop that cannot be made: two short low bumps
//   coin           a coin reaching the counter: a bright two-note ting
//   wheel_tick     the lucky wheel's pointer passing a peg: a short wooden click
//   wheel_stop     the wheel coming to rest: a little bell
//   notice         a notice sliding in: a soft rising pop
// Every effect is shorter than half a second, its peak is normalised to the same level, and it
// fades in and out over a few milliseconds so that it starts and ends without a click.
// The music is not made here: it is rendered from a score by tools/music/render.sh.
// The desktop build writes them with tools/synth/SynthClips.cpp; the browser's page makes them in
// its own file system as it starts, which is lighter to send than the files. The same seed and
// arithmetic give the same bytes in both.
#pragma once
#include <string>

namespace synth {

// Writes every effect as NAME.wav into `dir` (made when missing); false with `error` set when a
// file cannot be written.
bool WriteEffectClips(const std::string& dir, std::string& error);

}  // namespace synth
