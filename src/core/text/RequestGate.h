// Keeps a page from holding a window with prompts: one prompt at a time (whatever else
// comes meanwhile is refused), requests that no user started refused when they come faster
// than one a second, and none at all from a page whose prompt the user told not to ask again.
#pragma once

#include <memory>
#include <set>
#include <string>

class RequestGate : public std::enable_shared_from_this<RequestGate> {
public:
    // Whether a request from this page may ask the user now. A refused request is counted;
    // arrivals are timed whether or not they were let through.
    bool admit(const std::string &page, bool userInitiated);
    // Marks a prompt as open for as long as the token lives.
    std::shared_ptr<void> openPrompt();
    // The user's "Do not ask again for this page".
    void silence(const std::string &page) { m_silenced.insert(page); }

    int refused() const { return m_refused; }
    // "3 requests from this page were refused"
    std::string refusedText() const;
    void newPage() { m_refused = 0; }

    static int MinimumIntervalMs; // 1000

private:
    bool m_open = false;
    int m_refused = 0;
    long long m_lastArrivalMs = -1;
    std::set<std::string> m_silenced;
};
