#include "widgets/ui_popup.h"

#include "engine/game_object.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/text.h"

namespace wf {

namespace {

void setActive(const Ref<GameObject>& obj, bool active) {
    if (GameObject* o = obj.get())
        o->setActive(active);
}

void setText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get())
        t->text = text;
}

}  // namespace

void UIPopup::show(const std::string& titleTxt, const std::string& bodyTxt, Callback onOk,
                   const std::string& okTxt, Callback onCancel, const std::string& cancelTxt) {
    setActive(m_overlay, true);
    Log::info("popup.show(" + titleTxt + "," + bodyTxt + ")");
    // A close still running from an earlier press stops where it is; its action never runs.
    if (cancelPopout)
        cancelPopout();
    popInFx(m_panel.get(), 0, 1, POP_IN_SECONDS, {});
    setText(m_titleText, titleTxt);
    setText(m_bodyText, bodyTxt);
    okCallback = std::move(onOk);
    setText(m_okText, okTxt);
    const bool hasCancel = static_cast<bool>(onCancel);
    cancelCallback = std::move(onCancel);
    setText(m_cancelText, cancelTxt);
    setActive(m_okBtn, true);
    setActive(m_cancelBtn, hasCancel);
    // The panel fits the new texts before this frame is drawn.
    if (GameObject* panel = m_panel.get())
        rebuildLayoutNow(panel);
    m_pressAccepted = false;
}

void UIPopup::onOkPressed() {
    close(Action::Ok);
}

void UIPopup::onCancelPressed() {
    close(Action::Cancel);
}

bool UIPopup::onCancelKey() {
    const GameObject* overlay = m_overlay.get();
    if (!overlay || !overlay->activeSelf())
        return false;
    if (const GameObject* cancel = m_cancelBtn.get(); cancel && cancel->activeSelf())
        onCancelPressed();
    return true;
}

void UIPopup::onOutsidePressed() {
    close(Action::Outside);
}

void UIPopup::close(Action action) {
    if (m_pressAccepted)
        return;
    m_pressAccepted = true;
    setActive(m_okBtn, false);
    setActive(m_cancelBtn, false);
    cancelPopout = popOutFx(m_panel.get(), 0, POP_OUT_SECONDS, [this, action] {
        setActive(m_overlay, false);
        // A copy: the action may call show, which replaces the stored callbacks while this runs.
        Callback run;
        switch (action) {
            case Action::Ok:
                run = okCallback;
                break;
            case Action::Cancel:
                run = cancelCallback;
                break;
            case Action::Outside:
                run = cancelCallback ? cancelCallback : okCallback;
                break;
        }
        if (run)
            run();
    });
}

void UIPopup::visitRefs(RefVisitor& visitor) {
    PopupDialog::visitRefs(visitor);
    visitor(m_overlay);
    visitor(m_panel);
    visitor(m_okBtn);
    visitor(m_cancelBtn);
    visitor(m_titleText);
    visitor(m_bodyText);
    visitor(m_okText);
    visitor(m_cancelText);
}

}  // namespace wf
