#pragma once

#include <optional>
#include <string>

#include "engine/ref.h"
#include "platform/sound.h"
#include "services/app_services.h"
#include "services/effects.h"

namespace wf {

class GameObject;
class Text;

// The splash: a second after its object becomes active the logo pops in with the jingle and a ring
// of stars bursts out of it; then the logo pops out and the splash deactivates its own object,
// about four seconds in. It loads nothing and waits for nothing: the home screen starts beside it.
class RIRadedizArerAvarad : public Cloneable<RIRadedizArerAvarad, Effects> {
  public:
    static constexpr float DELAY_SECONDS = 1;
    static constexpr float POP_IN_SECONDS = 2.5f;
    static constexpr float POP_OUT_SECONDS = 0.5f;
    static constexpr int STAR_COUNT = 20;

    Ref<GameObject> m_logo;
    // The template the burst copies; kept inactive.
    Ref<GameObject> m_star;
    // Absent: the splash runs silently.
    std::optional<SoundClip> m_logoAudio;
    Ref<Text> m_verText;

    // Not owned; silent until the builder hands over the program's.
    NotNull<SoundPlayer> soundPlayer{noServices().sound};
    // The installed build's version name.
    std::string versionText;

    void onEnable() override;
    void start() override;
    // Escape is taken like every press while the splash is up: a popup that opened under it
    // (an early error) is not answered unseen.
    bool onCancelKey() override { return true; }
    void visitRefs(RefVisitor& visitor) override;
};

}  // namespace wf
