/*
 * Decides whether an action that leaves the app runs at once or only after the grown-ups'
 * question. A link from an open page passes from askToOpenFromPage to leaveAppTo and on to guard,
 * where the deployment setting is checked. Each question first hides the page through
 * setPageAside, and the callback that returns shows it again before the answer is acted on.
 */
#include "home/exit_gate.h"

#include "engine/log.h"
#include "engine/ref.h"
#include "home/settings_panel_view.h"
#include "platform/app_facts.h"
#include "platform/translations.h"
#include "platform/web_view.h"
#include "services/app_services.h"
#include "services/popup_dialog.h"
#include "viewer/web_view_object.h"

namespace wf {

bool ExitGate::gatesEveryExit() const {
    return m_services->config.gateEveryExit;
}

Callback ExitGate::setPageAside(WebViewObject* page) {
    if (WebView* view = page ? page->view() : nullptr)
        view->hide();
    // Holds a reference and looks the view up again when it runs, so it does nothing if the page
    // has gone by then or was null from the start.
    return [pageRef = Ref<WebViewObject>(page)] {
        if (WebViewObject* obj = pageRef.get())
            if (WebView* view = obj->view())
                view->show();
    };
}

void ExitGate::guard(SettingsPanelView* question, WebViewObject* page, const std::string& purpose,
                     Callback goOut, Callback onDeclined) const {
    // Checked before the question, so a null `question` matters only with the setting on. The page
    // is not hidden on this path.
    if (!gatesEveryExit()) {
        if (goOut)
            goOut();
        return;
    }
    if (!question) {
        Log::warning("guardExit: no grown-ups' question in this scene; the link stays closed");
        return;
    }
    const Callback showPageAgain = setPageAside(page);
    Log::info("guardExit: asking the grown-ups' question");
    question->askGrownUp(
        purpose,
        [showPageAgain, goOut = std::move(goOut)] {
            showPageAgain();
            if (goOut)
                goOut();
        },
        [showPageAgain, onDeclined = std::move(onDeclined)] {
            showPageAgain();
            if (onDeclined)
                onDeclined();
        });
}

void ExitGate::askToOpenFromPage(PopupDialog* popup, SettingsPanelView* question, WebViewObject* page,
                                 const std::string& url) const {
    if (!popup) {
        Log::warning("askToOpenFromPage: no popup on this screen; the link stays closed: " + url);
        return;
    }
    const Callback showPageAgain = setPageAside(page);
    const Ref<SettingsPanelView> questionRef(question);
    const Ref<WebViewObject> pageRef(page);
    popup->show(
        tr("Visit Website"),
        trFormat("Will you like to open this page outside the app?\n{url}", {{"url", url}}),
        // A copy of the gate: the answer may come after whoever made this one has gone.
        [gate = *this, url, showPageAgain, questionRef, pageRef] {
            // The page is shown before going on because guard hides it again itself if it has a
            // question to ask; with the setting off it simply stays visible.
            showPageAgain();
            gate.leaveAppTo(questionRef.get(), pageRef.get(), url);
        },
        tr("Ok"), showPageAgain, tr("Cancel"));
}

void ExitGate::leaveAppTo(SettingsPanelView* question, WebViewObject* page, const std::string& url) const {
    const bool mail = url.starts_with("mailto:");
    // The prefix changes only the purpose the question states; both kinds open through openUrl.
    // The callback copies `url`, since an answer may come after this call has returned, but refers
    // to the facts, which relies on the services outliving the screen.
    guard(question, page, mail ? GATE_FOR_EMAIL : GATE_FOR_WEB_PAGE,
          [&facts = m_services->appFacts.get(), url] { facts.openUrl(url); });
}

}  // namespace wf
