// Keeps a page from holding a window with prompts: one prompt at a time, and requests
// that no user started are refused when they come faster than one a second.
#pragma once

#include <QElapsedTimer>
#include <QString>

class RequestGate {
public:
    // Whether a request may ask the user now. A refused request is counted; arrivals are
    // timed whether or not they were let through, so a storm never gets a second prompt.
    bool admit(bool userInitiated);

    // Marks a prompt as open for as long as the returned object lives.
    class OpenPrompt {
    public:
        explicit OpenPrompt(RequestGate &gate) : m_gate(gate) { m_gate.m_open = true; }
        // Requests held back while the prompt was open arrive at once after it: they are
        // timed from the answer, not from the request that opened it.
        ~OpenPrompt()
        {
            m_gate.m_open = false;
            m_gate.m_lastArrival.start();
        }
        OpenPrompt(const OpenPrompt &) = delete;
        OpenPrompt &operator=(const OpenPrompt &) = delete;

    private:
        RequestGate &m_gate;
    };

    int refused() const { return m_refused; }
    // "3 requests from this page were refused"
    QString refusedText() const;
    void newPage() { m_refused = 0; }

    static int MinimumIntervalMs; // 1000

private:
    bool m_open = false;
    int m_refused = 0;
    QElapsedTimer m_lastArrival;
};
