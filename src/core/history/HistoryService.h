// The history database on a thread of its own: what the window asks of it never waits for
// the disk, or for another program that holds the database, on the main loop. Jobs run in
// the order given; an answer comes back on the main loop (the default main context). The
// address bar's index is read on the main loop itself (History::CompleteFromIndex).
#pragma once

#include "History.h"

#include <deque>
#include <functional>
#include <glib.h>
#include <memory>
#include <mutex>

class HistoryService {
public:
    // Over the database of the user's data folder.
    static HistoryService &Stored();
    explicit HistoryService(History &history);
    // Every job given runs before it goes; answers still to come are dropped.
    ~HistoryService();
    HistoryService(const HistoryService &) = delete;
    HistoryService &operator=(const HistoryService &) = delete;

    void Post(std::function<void(History &)> job);
    template <class Result>
    void Ask(std::function<Result(History &)> job, std::function<void(Result)> answer)
    {
        Post([this, job = std::move(job), answer = std::move(answer)](History &history) mutable {
            auto result = std::make_shared<Result>(job(history));
            answerOnMainLoop([answer = std::move(answer), result] { answer(std::move(*result)); });
        });
    }
    // Waits until every job given so far has run (its answers still come on the main loop).
    void Finish();
    History &history() { return m_history; }

private:
    void answerOnMainLoop(std::function<void()> answer);
    static gpointer work(gpointer self);

    History &m_history;
    GAsyncQueue *m_jobs;
    GThread *m_thread;
    std::mutex m_lock; // the answers waiting for the main loop
    std::deque<std::function<void()>> m_answers;
    guint m_delivery = 0;
};
