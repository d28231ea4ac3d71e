#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/sound.h"

typedef struct _GtkMediaStream GtkMediaStream;

namespace wf {

// Plays each clip on its own GTK media stream, so one-shots can overlap; a stream is released
// when it ends or fails.
class GtkSoundPlayer final : public SoundPlayer {
  public:
    GtkSoundPlayer() : m_alive(std::make_shared<GtkSoundPlayer*>(this)) {}
    ~GtkSoundPlayer() override;
    GtkSoundPlayer(const GtkSoundPlayer&) = delete;
    GtkSoundPlayer& operator=(const GtkSoundPlayer&) = delete;

    void playOneShot(const SoundClip& clip, float volume = 1.0f) override;
    // Streams still playing.
    std::size_t playingCount() const { return m_playing.size(); }

  private:
    static void onStreamChanged(GtkMediaStream* stream, void* pspec, void* self);
    void release(GtkMediaStream* stream);

    std::vector<GtkMediaStream*> m_playing;
    // Idle callbacks that outlive the player find this expired and do nothing.
    std::shared_ptr<GtkSoundPlayer*> m_alive;
};

}  // namespace wf
