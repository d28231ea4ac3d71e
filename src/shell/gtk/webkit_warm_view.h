#pragma once

typedef struct _GtkOverlay GtkOverlay;
typedef struct _WebKitWebView WebKitWebView;

namespace wf {

// A new view with its own reference, hidden and filling the rectangle its parent hands it: the
// warm view and every view of its own start so.
WebKitWebView* newHiddenWebView();

// The one WebKitGTK view behind every page the app opens. Making a view and starting its web
// process takes tens of milliseconds, which a tap on a reader would otherwise pay inside one frame;
// this view is made once, ahead of the first open, hidden in the window's overlay with its web
// process started on an empty page, and lent to one adapter at a time.
class WebKitWarmView {
  public:
    explicit WebKitWarmView(GtkOverlay* host);
    ~WebKitWarmView();
    WebKitWarmView(const WebKitWarmView&) = delete;
    WebKitWarmView& operator=(const WebKitWarmView&) = delete;

    // The view once prepared and its empty page loaded; null before, while it is lent out, or once
    // the window has gone.
    // The borrower adds its own reference and hands the view back with giveBack().
    WebKitWebView* lend();
    // Takes the view back, hidden and on an empty page: the page it showed goes with its scripts
    // and its state, and the next borrower starts as on a new view.
    void giveBack(WebKitWebView* view);
    // One step of readying the view, each in a frame of its own: the web context, the network
    // session, the view, its web process started. Each is one call into WebKit (the context's took
    // 60-100 ms on a busy machine, the start 50-120 ms), so none can be split further. True once
    // none is left.
    bool prepare();
    // Made, not lent out, and its empty page loaded.
    bool ready() const;

  private:
    // Weak: the window may go first.
    GtkOverlay* m_host;
    enum class Step { Context, Session, View, Start, Done };

    WebKitWebView* m_view = nullptr;
    Step m_next = Step::Context;
    bool m_lent = false;
};

}  // namespace wf
