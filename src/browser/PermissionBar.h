// The bar above the page that asks when a site wants a permission (notifications,
// location, camera and microphone, screen sharing, reading the clipboard). One question at
// a time; a dismissed question is a no; remembered answers are given without asking.
#pragma once

#include "core/glib/GObjectRef.h"

#include <deque>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>
#include <webkit/webkit.h>

class PermissionBar : public Gtk::Box {
public:
    PermissionBar();
    ~PermissionBar() override;

    // Takes the view's request for the page at pageUri, asked by a frame of the site origin
    // (the page's own, or one it embeds; empty when it cannot be told, which is refused);
    // true when it was answered or queued. An answer is remembered for that site on that
    // page's site only.
    bool Ask(WebKitPermissionRequest *request, const std::string &pageUri, const std::string &origin);
    // The page went away: every open question is answered no.
    void DenyAll();
    // The bar's access keys (Alt+A, Alt+D, Alt+R) from anywhere in the window while it asks,
    // the page too; false when the key is not the bar's.
    bool AccessKey(guint key);
    // Private windows neither use nor keep remembered answers.
    void SetRemembering(bool remembering) { m_remembering = remembering; }

    // Something the bar did on its own, in words for the status bar.
    sigc::signal<void(const std::string &)> Notice;

    // What a request is about: its kind in the store ("camera") and in a sentence ("use
    // your camera"); empty for the kinds that are always refused.
    static std::pair<std::string, std::string> KindOf(WebKitPermissionRequest *request);

private:
    struct Question {
        GObjectRef<WebKitPermissionRequest> request;
        std::string site; // as remembered: "https://a.example", or "https://frame.example in https://a.example"
        std::string who;  // as the bar names it
        std::string kind, words;
    };
    void showNext();
    void answer(bool allow);

    std::deque<Question> m_questions;
    bool m_remembering = true;
    Gtk::Label m_text;
    Gtk::CheckButton m_remember;
    Gtk::Button m_allow, m_deny, m_dismiss;
};
