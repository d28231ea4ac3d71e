#include "widgets/ri_radediz_arer_avarad.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/text.h"
#include "platform/translations.h"

namespace wf {

void RIRadedizArerAvarad::onEnable() {
    // Registered in this order so that, in the pass where the delays run out, the jingle starts
    // first, then the logo's pop-in, then the burst.
    delayedCall(DELAY_SECONDS, [this] {
        if (m_logoAudio)
            soundPlayer->playOneShot(*m_logoAudio);
    });
    popInFx(m_logo.get(), DELAY_SECONDS, 1.5f, POP_IN_SECONDS, [this] {
        popOutFx(m_logo.get(), 0, POP_OUT_SECONDS, [this] {
            // From here on the screen under the splash takes presses; scripted runs wait for this.
            Log::info("splash: done");
            gameObject()->setActive(false);
        });
    });
    starBurstFx(m_star.get(), STAR_COUNT, DELAY_SECONDS, 1, 1);
    if (GameObject* star = m_star.get())
        star->setActive(false);
    if (Text* ver = m_verText.get())
        ver->text = trFormat("ver. {version}", {{"version", versionText}});
}

void RIRadedizArerAvarad::start() {
    if (GameObject* star = m_star.get())
        star->setActive(false);
}

void RIRadedizArerAvarad::visitRefs(RefVisitor& visitor) {
    Effects::visitRefs(visitor);
    visitor(m_logo);
    visitor(m_star);
    visitor(m_verText);
}

}  // namespace wf
