#pragma once

#include <filesystem>
#include <string>

#include "engine/result.h"

namespace wf {

// Where sound can go on a Linux desktop: a sound server's socket in the user's runtime folder
// (PulseAudio, or PipeWire with or without its PulseAudio socket), a server named in PULSE_SERVER,
// or a playback device of the kernel's sound cards.
struct SoundOutputPlaces {
    std::filesystem::path runtimeDir;  // $XDG_RUNTIME_DIR; empty when unset
    std::string pulseServer;           // $PULSE_SERVER
    std::filesystem::path soundDevices = "/dev/snd";

    static SoundOutputPlaces ofThisMachine();
};

// Whether some sound output exists; a failure says why nothing can be played here, for one log
// line. Without one the media back end would print a page of device errors at the first sound.
Result<> checkSoundOutput(const SoundOutputPlaces& places);

}  // namespace wf
