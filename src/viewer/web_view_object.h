#pragma once

#include <memory>

#include "engine/component.h"
#include "platform/web_view.h"

namespace wf {

// The scene object's hold on one web view: destroying the object removes the view, and a Ref to
// this component is how the owner tells whether a view still exists.
class WebViewObject : public Cloneable<WebViewObject> {
  public:
    WebViewObject() = default;
    explicit WebViewObject(std::unique_ptr<WebView> view) : m_view(std::move(view)) {}
    // A copy holds no view: a view is shown by exactly one object.
    WebViewObject(const WebViewObject& other) : Cloneable(other) {}

    // Null when there is none or the view has closed itself.
    WebView* view() const { return m_view && !m_view->isClosed() ? m_view.get() : nullptr; }

  private:
    std::unique_ptr<WebView> m_view;
};

}  // namespace wf
