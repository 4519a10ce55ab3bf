// The dialogs a page's script opens (alert, confirm, prompt, the question before the page is
// left) and its requests to print. Each is a small window over the browser window that holds
// up only the page: the window's menus, keys, address bar and close box go on working, and
// whatever the user does with the page first answers the dialog no. A dialog names the site
// whose script asks. From a page's second dialog in a short time on, it offers to stop the
// page's dialogs until the user goes to another page; a request to print while the print
// dialog is open is refused.
#pragma once

#include "ui/Lifetime.h"
#include <functional>
#include <gtkmm/window.h>
#include <string>
#include <webkit/webkit.h>

class PageDialogs {
public:
    // print runs the window's print dialog and calls its argument once that has closed.
    PageDialogs(Gtk::Window &window, std::function<void(const std::string &)> notice,
                std::function<void(std::function<void()> closed)> print);
    ~PageDialogs();
    PageDialogs(const PageDialogs &) = delete;
    PageDialogs &operator=(const PageDialogs &) = delete;

    // Takes the engine's dialog (keeping a reference while it asks). origin: the site that
    // asks, or empty when it cannot be told.
    void Show(WebKitScriptDialog *dialog, const std::string &origin);
    void Print(const std::string &origin);
    // The user sends the page elsewhere: an open dialog is answered (leaving is let go), and
    // the page's dialogs are no longer stopped.
    void UserNavigates();

    // Within this long of the last dialog's end, the next one offers to stop them.
    static constexpr gint64 RepeatUs = 5000000;
    // How long a refused dialog of the page waits for its answer.
    static constexpr int RefusedAnswerMs = 100;

private:
    class Prompt;
    bool repeated() const;
    void finished(bool stop);
    void refused(const char *one, const char *many);

    Gtk::Window &m_window;
    std::function<void(const std::string &)> m_notice;
    std::function<void(std::function<void()>)> m_print;
    Prompt *m_open = nullptr;
    bool m_printing = false;
    bool m_stopped = false;
    int m_refused = 0;
    gint64 m_lastEndUs = 0;
    LifeGuard m_life;
};
