// Every decision on where a page may go and what it may open, in one place:
//  - whose a navigation is: the user's (a press on the view just before, a typed address or
//    menu command, Back, Forward, Reload) or the page's own;
//  - navigations held while a window waits for the user's answer;
//  - loads refused: offline browsing, the ports kept for other services;
//  - the windows a page asks for and the files the window would queue instead of loading,
//    both through the page's request gate (one prompt at a time, no storms, "do not ask
//    again").
// The view applies the decisions on navigations; the window asks the policy before it opens
// a window or a prompt for a page, and acts on the answer.
#pragma once

#include "core/text/RequestGate.h"
#include "ui/Lifetime.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <webkit/webkit.h>

class NavigationPolicy {
public:
    // The user pressed a button or key on the view.
    void NoteInput();
    // The address the program itself is about to load for the user (a typed address, a
    // menu command): its navigation is the user's.
    void NoteProgramLoad(const std::string &uri) { m_programLoad = uri; }
    // A navigation of the main frame is decided: whether the user started it. A redirect
    // goes with its start. Remembered for the download the address may become.
    bool NoteNavigation(const std::string &uri, WebKitNavigationAction *action);
    // Whether the navigation to this address was the user's (asked once: a later download
    // of the same address by the page itself is the page's).
    bool GestureFor(const std::string &uri);

    enum class Load { Go, Offline, RestrictedPort };
    Load ForLoad(const std::string &uri) const;
    void SetOffline(bool offline) { m_offline = offline; }
    bool Offline() const { return m_offline; }

    // A window the user has not yet agreed to loads nothing: its navigations wait.
    void Hold() { m_holding = true; }
    bool Holding() const { return m_holding; }
    void Keep(WebKitPolicyDecision *decision) { m_held.push_back(GObjectRef<WebKitPolicyDecision>::share(decision)); }
    // Ends the hold and hands over what waited, in order.
    std::vector<GObjectRef<WebKitPolicyDecision>> Release();

    // The address of what is on screen: requests are counted and refused per page, and a new
    // document (not a new address of the same one) starts the count again.
    void PageOnScreen(const std::string &uri, bool newDocument);
    const std::string &Page() const { return m_page; }

    // A page asks for a window.
    enum class Window {
        NotWebAddress, // refused: only web addresses and blank windows open
        SameWindow,    // the settings ask for no prompt: it loads in this window instead
        Refused,       // by the gate; RefusedText() says how many
        Ask,           // the user is asked; the prompt holds Prompt() while it is open
    };
    Window ForWindow(const std::string &uri, bool userGesture);
    // Whether a page's request for a window has the user's gesture: one press of the user's
    // gives a page one such request; the rest of a burst from it are the page's own.
    bool WindowGesture(bool engineGesture);

    // A navigation the window would queue in the Download Manager.
    enum class Queue { NotQueued, Refused, Ask };
    Queue ForQueue(const std::string &uri, bool userInitiated);
    // A file the engine hands the window: may the page start it (a user's click always may)?
    bool AdmitDownload(bool userGesture);
    // Whether the window queues this file instead of saving it now (a plain fetch of a web
    // address, of a file type the user queues).
    bool QueuesFile(const std::string &uri, const std::string &suggestedName) const;

    std::string RefusedText() const { return m_gate->refusedText(); }
    // Marks a prompt for this page as open while the token lives.
    std::shared_ptr<void> Prompt() { return m_gate->openPrompt(); }
    // The user's "Do not ask again" for the page on screen now, given once the prompt is
    // answered (the gate may be gone by then, with its page).
    std::function<void()> SilencePage() const;

    static constexpr gint64 InputGestureUs = 1000000;

private:
    bool recentInput() const;

    std::shared_ptr<RequestGate> m_gate = std::make_shared<RequestGate>();
    std::string m_page;
    bool m_offline = false;
    bool m_holding = false;
    std::vector<GObjectRef<WebKitPolicyDecision>> m_held;
    std::map<std::string, bool> m_gestures; // recent navigations: whether the user started them
    bool m_lastGesture = false;
    unsigned long m_inputSerial = 0;     // the user's presses on the view, counted
    unsigned long m_inputSerialUsed = 0; // the press the last new window with a gesture took
    gint64 m_lastInputUs = 0;
    std::string m_programLoad; // until its navigation is decided
};
