/*
 * Checks that sound counts as playable as soon as one way out is found: a server socket, a server
 * named by setting, or a playback device.
 */
#include "shell/app/sound_output.h"

#include <gtest/gtest.h>

#include "../platform/temp_dir.h"

namespace wf::test {
namespace {

TEST(SoundOutput, AnyServerOrPlaybackDeviceWillDo) {
    const struct {
        const char* name;
        const char* file;  // made under the case's folder
        std::string pulseServer;
        bool playable;
    } cases[] = {
        {"nothing at all", nullptr, "", false},
        {"a PulseAudio socket", "run/pulse/native", "", true},
        {"a PipeWire socket", "run/pipewire-0", "", true},
        {"a server named by PULSE_SERVER", nullptr, "tcp:localhost", true},
        {"a playback device", "snd/pcmC0D0p", "", true},
        {"only a capture device and the control", "snd/pcmC0D0c", "", false},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so a file made for one cannot satisfy the next. The sockets
        // and devices are plain empty files here.
        TempDir dir;
        if (c.file)
            writeFile(dir / c.file, "");
        SoundOutputPlaces places{dir / "run", c.pulseServer, dir / "snd"};
        EXPECT_EQ(checkSoundOutput(places).ok(), c.playable) << c.name;
    }
}

}  // namespace
}  // namespace wf::test
