#ifndef TUNEWRIGHT_ENGINE_MP3_ENCODER_SETTINGS_H_
#define TUNEWRIGHT_ENGINE_MP3_ENCODER_SETTINGS_H_

#include <lame/lame.h>

namespace tw::engine {

// A LAME encoder for the mix: 44100 Hz stereo in and out, 320 kbit/s constant bit rate, plain
// stereo. `info_tag`: the first frame is held for the Info tag (lame_get_lametag_frame).
// `reservoir`: frames may lend unused bytes to the next ones; without it each frame's data
// lies inside the frame, so frames from separate encoders can follow each other. Null when
// LAME refuses the settings.
lame_global_flags* NewMp3Encoder(bool info_tag, bool reservoir);

}  // namespace tw::engine

#endif  // TUNEWRIGHT_ENGINE_MP3_ENCODER_SETTINGS_H_
