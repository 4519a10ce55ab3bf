/*
 * A worker thread pops jobs from m_jobs and runs them on the History one after another. Answers go
 * the other way: they gather in m_answers under m_lock, and one idle source, remembered in
 * m_delivery, runs them on the main loop.
 */
#include "HistoryService.h"

#include <condition_variable>

namespace {
struct Job {
    std::function<void(History &)> run; // empty: the worker ends
};
}

HistoryService &HistoryService::Stored()
{
    // The History is constructed first, so at exit the service and its worker end before the
    // database closes.
    static HistoryService service(History::Stored());
    return service;
}

HistoryService::HistoryService(History &history)
    : m_history(history)
    , m_jobs(g_async_queue_new())
    , m_thread(g_thread_new("kv-history", work, this))
{
}

HistoryService::~HistoryService()
{
    g_async_queue_push(m_jobs, new Job{});
    g_thread_join(m_thread);
    g_async_queue_unref(m_jobs);
    const std::lock_guard<std::mutex> hold(m_lock);
    // The source holds a plain pointer to this service and must not outlive it.
    if (m_delivery)
        g_source_remove(m_delivery);
    m_answers.clear();
}

gpointer HistoryService::work(gpointer self)
{
    auto *service = static_cast<HistoryService *>(self);
    for (;;) {
        std::unique_ptr<Job> job(static_cast<Job *>(g_async_queue_pop(service->m_jobs)));
        if (!job->run)
            return nullptr;
        job->run(service->m_history);
    }
}

void HistoryService::Post(std::function<void(History &)> job)
{
    g_async_queue_push(m_jobs, new Job{std::move(job)});
}

void HistoryService::Finish()
{
    // The job uses these locals by reference, which holds because this call waits for it. Called
    // from within a job, it would wait for itself.
    std::mutex lock;
    std::condition_variable done;
    bool over = false;
    Post([&](History &) {
        const std::lock_guard<std::mutex> hold(lock);
        over = true;
        done.notify_one();
    });
    std::unique_lock<std::mutex> wait(lock);
    done.wait(wait, [&] { return over; });
}

void HistoryService::answerOnMainLoop(std::function<void()> answer)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_answers.push_back(std::move(answer));
    if (m_delivery)
        return;
    // One source for all the answers waiting, run by the main loop.
    m_delivery = g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer self) -> gboolean {
        auto *service = static_cast<HistoryService *>(self);
        std::deque<std::function<void()>> answers;
        {
            const std::lock_guard<std::mutex> hold(service->m_lock);
            // Taken out under the lock but run without it, so the worker can queue further answers
            // meanwhile.
            answers.swap(service->m_answers);
            service->m_delivery = 0;
        }
        for (auto &answer : answers)
            answer();
        return G_SOURCE_REMOVE;
    }, this, nullptr);
}
