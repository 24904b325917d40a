// Voice-codec sound for the writers, encoded by the voice layer.
#pragma once

#include "recwriter/RecordingPlan.h"

namespace recwriter
{

// Voice modes the readers' codec numbers select: ".svr" files, and ".h264" files without an
// audio type in the plug-in's config, play G.726 at 40 kbit/s.
constexpr int kVoiceModeG726_40 = 7;
constexpr int kVoiceModeDvi4 = 3;

// An encoder for the given voice mode with 320-sample (40 ms) frames and the ".grec" audio type
// that selects the same mode (0 where none does). Throws for a mode the voice layer lacks.
VoiceEncoder ChipVoiceEncoder(int mode = kVoiceModeG726_40);

} // namespace recwriter
