/*
 * Writes a short tone to a temporary folder, plays it twice at once and checks that the player
 * counts both streams and later drops them. Letting go depends on GTK's main loop, so the test
 * pumps it until the count reaches zero. A missing file must leave a log line and no stream.
 */
#include "../../platform/temp_dir.h"
#include "shell/gtk/gtk_sound_player.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/log.h"
#include "gtk_test_support.h"

namespace wf {
namespace {

using test::pumpUntil;

// A short mono 16-bit WAV tone, written by hand so the test needs no sample files.
void writeTone(const std::filesystem::path& path, int milliseconds) {
    const uint32_t rate = 8000;
    // At 8000 samples a second, 150 ms gives 1200 samples, which is 2400 bytes of data.
    const uint32_t samples = rate * static_cast<uint32_t>(milliseconds) / 1000;
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        // The peak of 8000 stays well inside the signed 16-bit range.
        u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.3))));
    }
}

TEST(GtkSoundPlayer, OverlappingOneShotsAreReleasedWhenTheyEndAndMissingFilesAreLogged) {
    ASSERT_TRUE(gtk_init_check()) << "needs a display (make test runs this under xvfb-run)";
    const test::TempDir temp;
    const std::filesystem::path& dir = temp.path();
    writeTone(dir / "pop.wav", 150);

    ScopedMemoryLog log;
    GtkSoundPlayer player;
    player.playOneShot({"pop", dir / "pop.wav"});
    player.playOneShot({"pop", dir / "pop.wav"}, 0.5f);
    // The main loop has not run since the calls, so neither stream can have been reported as ended
    // yet.
    EXPECT_EQ(player.playingCount(), 2u);
    player.playOneShot({"gone", dir / "gone.wav"});
    EXPECT_TRUE(log->contains("Sound file not found! : "));
    EXPECT_EQ(player.playingCount(), 2u);

    // Without a sound device the streams fail instead of ending; either way they must be let go.
    EXPECT_TRUE(pumpUntil([&] { return player.playingCount() == 0; }, 20.0));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wf
