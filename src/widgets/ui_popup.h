#pragma once

#include <string>

#include "engine/ref.h"
#include "services/callbacks.h"
#include "services/popup_dialog.h"

namespace wf {

class GameObject;
class Text;

// The app's one modal dialog: a dimming overlay with a panel of title, body, OK and an optional
// cancel button. The panel pops in on `show` and pops out on a press; the pressed action runs only
// once the panel has gone, so a follow-up popup never overlaps the closing animation.
class UIPopup : public Cloneable<UIPopup, PopupDialog> {
  public:
    static constexpr float POP_IN_SECONDS = 2;
    static constexpr float POP_OUT_SECONDS = 0.3f;

    // Active exactly while a popup is up, from show to the end of the pop-out; the panel lies on it.
    Ref<GameObject> m_overlay;
    // Carries a layout that sizes it to its texts.
    Ref<GameObject> m_panel;
    Ref<GameObject> m_okBtn;
    Ref<GameObject> m_cancelBtn;
    Ref<Text> m_titleText;
    Ref<Text> m_bodyText;
    Ref<Text> m_okText;
    Ref<Text> m_cancelText;
    Callback okCallback;
    Callback cancelCallback;
    // Halts the last pop-out a press started.
    HaltFn cancelPopout;

    void show(const std::string& titleTxt, const std::string& bodyTxt, Callback onOk,
              const std::string& okTxt, Callback onCancel, const std::string& cancelTxt) override;
    void onOkPressed();
    void onCancelPressed();
    // A press on the overlay around the panel: cancel when there is a cancel action, else OK.
    void onOutsidePressed();
    // Escape presses Cancel when there is one; while a popup is up nothing under it takes the key.
    bool onCancelKey() override;

    bool pressAccepted() const { return m_pressAccepted; }
    void visitRefs(RefVisitor& visitor) override;

  private:
    enum class Action { Ok, Cancel, Outside };
    void close(Action action);

    // Nothing is up before the first show, so there is nothing a press could close.
    bool m_pressAccepted = true;
};

}  // namespace wf
