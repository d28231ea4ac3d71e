#include "home/exit_gate.h"

#include "engine/log.h"
#include "engine/ref.h"
#include "home/settings_panel_view.h"
#include "platform/app_facts.h"
#include "platform/web_view.h"
#include "services/app_services.h"
#include "viewer/web_view_object.h"

namespace wf {

void ExitGate::guard(SettingsPanelView* question, WebViewObject* page, Callback goOut) const {
    if (!m_services || !m_services->config.gateEveryExit) {
        if (goOut)
            goOut();
        return;
    }
    if (!question) {
        Log::warning("guardExit: no grown-ups' question in this scene; the link stays closed");
        return;
    }
    // The reader's page lies over the screen in a window: it steps aside while the question is up.
    if (WebView* view = page ? page->view() : nullptr)
        view->hide();
    const Ref<WebViewObject> pageRef(page);
    const auto showPageAgain = [pageRef] {
        if (WebViewObject* obj = pageRef.get())
            if (WebView* view = obj->view())
                view->show();
    };
    Log::info("guardExit: asking the grown-ups' question");
    question->askGrownUp(
        [showPageAgain, goOut = std::move(goOut)] {
            showPageAgain();
            if (goOut)
                goOut();
        },
        showPageAgain);
}

void ExitGate::leaveAppTo(SettingsPanelView* question, WebViewObject* page, const std::string& url) const {
    guard(question, page, [facts = m_services ? m_services->appFacts : nullptr, url] {
        if (facts)
            facts->openUrl(url);
    });
}

}  // namespace wf
