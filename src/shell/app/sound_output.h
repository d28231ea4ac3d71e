#pragma once

#include <filesystem>
#include <string>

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

// Why nothing can be played here, for one log line; empty when some output exists. Without one
// the media back end would print a page of device errors at the first sound.
std::string missingSoundOutput(const SoundOutputPlaces& places);

}  // namespace wf
