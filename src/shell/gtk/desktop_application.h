#pragma once

#include <functional>
#include <string>

typedef struct _GtkApplication GtkApplication;
typedef struct _GSimpleAction GSimpleAction;
typedef struct _GVariant GVariant;
typedef struct _GtkWindow GtkWindow;

namespace wf {

// The program's place on the desktop: a GTK application under the desktop id, so the desktop
// matches its window to the launcher entry and icon. A unique one is the only instance on the
// session bus: a second unique start finds it, asks it to bring its window to the front, and
// hands over; when it names a screen (a launcher action: `wrenfold --scene lessons`) the running
// window is asked to show that screen. Without a session bus every start runs on its own.
class DesktopApplication {
  public:
    // `screen`: what a start that hands over asks the running window to show; empty for none.
    // `busReachable`: false when the session names no bus and nothing can start one.
    DesktopApplication(bool unique, const std::string& screen, bool busReachable);
    ~DesktopApplication();
    DesktopApplication(const DesktopApplication&) = delete;
    DesktopApplication& operator=(const DesktopApplication&) = delete;

    // Another instance runs already and has been asked to show its window; this start should end.
    bool handedOver() const { return m_handedOver; }
    // The window a second start brings to the front.
    void adopt(GtkWindow* window);
    // Shows a screen another start asked for, by name.
    std::function<void(const std::string& screen)> onShowScreen;

  private:
    static void onActivate(GtkApplication* app, void* self);
    static void onShowScreenAction(GSimpleAction* action, GVariant* screen, void* self);

    GtkApplication* m_app = nullptr;
    GtkWindow* m_window = nullptr;
    bool m_handedOver = false;
};

}  // namespace wf
