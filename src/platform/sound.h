#pragma once

#include <filesystem>
#include <string>

namespace wf {

struct SoundClip {
    std::string name;
    std::filesystem::path file;
};

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Plays the clip once, without waiting for it; several may overlap.
    virtual void playOneShot(const SoundClip& clip, float volume = 1.0f) = 0;
};

}  // namespace wf
