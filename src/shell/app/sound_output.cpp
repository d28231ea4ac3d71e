/*
 * Collects the places where sound could go and checks them, cheapest first, stopping at the first
 * that exists. Nothing is opened or played.
 */
#include "shell/app/sound_output.h"

#include <cstdlib>
#include <system_error>

namespace wf {

SoundOutputPlaces SoundOutputPlaces::ofThisMachine() {
    SoundOutputPlaces places;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        places.runtimeDir = runtime;
    if (const char* server = std::getenv("PULSE_SERVER"))
        places.pulseServer = server;
    return places;
}

Result<> checkSoundOutput(const SoundOutputPlaces& places) {
    // With the error code, a missing or unreadable folder counts as holding nothing instead of
    // throwing.
    std::error_code ec;
    // A named server is taken at its word, without a connection attempt.
    if (!places.pulseServer.empty())
        return {};
    if (!places.runtimeDir.empty())
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (std::filesystem::exists(places.runtimeDir / socket, ec))
                return {};
    // Playback devices are named pcmC<card>D<device>p.
    for (const auto& entry : std::filesystem::directory_iterator(places.soundDevices, ec)) {
        const std::string name = entry.path().filename().string();
        // "pcmC0D0p" matches; "pcmC0D0c", a capture device, does not.
        if (name.starts_with("pcmC") && name.ends_with("p"))
            return {};
    }
    return Error{"no sound server and no sound card"};
}

}  // namespace wf
