#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/input/button_focus.h"
#include "engine/input/pointer_input.h"
#include "engine/input_field.h"
#include "engine/scroll_rect.h"
#include "shell/window/frame_stats.h"
#include "shell/window/window_state.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkOverlay GtkOverlay;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkIMContext GtkIMContext;

namespace wf {

class Engine;
class Renderer;

// The program's window: a drawing area that the renderer paints, under an overlay that holds the
// web views. Every frame of the window's frame clock runs `beforeTick` (the automation driver),
// then one engine tick with the real frame time, then a redraw.
class DesktopWindow {
  public:
    DesktopWindow(Engine& engine, Renderer& renderer, int width, int height);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    GtkWindow* window() const { return m_window; }
    GtkOverlay* overlay() const { return m_overlay; }
    GtkWidget* canvas() const { return m_canvas; }
    PointerInput& input() { return m_input; }
    ButtonFocus& buttonFocus() { return m_focus; }
    int width() const;
    int height() const;

    std::function<void()> beforeTick;
    // When set, every frame's tick, draw and gap are written to it.
    FrameStats* frameStats = nullptr;
    // Called once when the window is about to close, by the user or by close(), while it can
    // still tell its state.
    std::function<void()> beforeClose;
    // Called when the window's size or its display's density changes, with the new size in
    // pixels and the device pixels to each.
    std::function<void(int width, int height, int pixelScale)> onResize;

    void present();
    void close();
    bool closed() const { return m_closed; }
    // The size to open at next time (the size before maximising or fullscreen) and whether the
    // window is maximised.
    WindowState state() const;
    void toggleFullscreen();
    // Tab / Shift+Tab, the arrow keys (Left and Right stay the caret's in a text field) and Enter
    // or Space on the focused button; false for every other key.
    bool handleFocusKey(unsigned keyval, bool shift);
    // Hands a newly focused field the typing, draws the ring, tells a screen reader.
    void showMovedFocus();
    // Gives the drawing area the focused button's label, so a screen reader says it.
    void announceFocus();
    // Ctrl+V: the clipboard's text goes into the focused field when it arrives.
    void pasteClipboard();
    // Escape on the app's own screens and Ctrl+Q anywhere, handed to the scene at the next frame
    // (engine/app_keys.h).
    void pressEscape();
    void pressQuit();
    // The close button: true while the screen's question before quitting is still unanswered;
    // the window then closes at the frame after the answer.
    bool quitWaitsForAnAnswer();

  private:
    struct Handlers;

    Engine& m_engine;
    Renderer& m_renderer;
    PointerInput m_input;
    ButtonFocus m_focus;
    std::string m_announced;
    GtkWindow* m_window = nullptr;
    GtkOverlay* m_overlay = nullptr;
    GtkWidget* m_canvas = nullptr;
    GtkIMContext* m_im = nullptr;
    // Held weakly by work that finishes after a main-loop turn (a paste), so it finds no window.
    std::shared_ptr<DesktopWindow*> m_alive = std::make_shared<DesktopWindow*>(this);
    long long m_lastFrameTime = 0;
    // How long the last drawing took: the next tick's spread work leaves room for the next one.
    double m_lastDrawSeconds = 0;
    double m_dragStartX = 0;
    double m_dragStartY = 0;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    int m_lastPixelScale = 0;
    bool m_closed = false;
    bool m_quitAllowed = false;
};

}  // namespace wf
