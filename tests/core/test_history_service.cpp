// The history on its own thread: jobs run in order and off the caller's thread, answers come
// on the main loop, the index is read beside the worker while it loads, and the jobs given
// before the service goes are all done.
#include "core/history/HistoryService.h"
#include "support/MainLoop.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

TEST(HistoryService, JobsRunInOrderOffTheCallersThreadAndAnswersComeOnTheMainLoop)
{
    TempFolder folder;
    History history(folder.file("service.sqlite"));
    HistoryService service(history);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> offThread{true};
    for (int i = 0; i < 50; ++i)
        service.Post([i, &offThread, caller](History &h) {
            offThread = offThread && std::this_thread::get_id() != caller;
            h.Visit("https://site.example/" + std::to_string(i), "Page " + std::to_string(i), History::Now() + i);
        });
    std::thread::id answeredOn;
    int64_t counted = -1;
    service.Ask<int64_t>([](History &h) { return h.Count(); }, [&](int64_t count) {
        counted = count;
        answeredOn = std::this_thread::get_id();
    });
    EXPECT_TRUE(SpinUntil([&] { return counted >= 0; }));
    EXPECT_EQ(counted, 50) << "the count ran before the visits given before it";
    EXPECT_EQ(answeredOn, caller);
    EXPECT_TRUE(offThread);
    service.Ask<std::vector<History::Page>>([](History &h) { return h.Search("site.example/4", 20); }, [&](std::vector<History::Page> pages) {
        counted = int64_t(pages.size());
    });
    counted = -1;
    EXPECT_TRUE(SpinUntil([&] { return counted >= 0; }));
    EXPECT_EQ(counted, 11); // /4 and /40 to /49
}

TEST(HistoryService, TheIndexIsReadBesideTheWorkerAndJobsGivenBeforeTheEndAreDone)
{
    TempFolder folder;
    const std::string path = folder.file("index.sqlite");
    {
        History history(path);
        HistoryService service(history);
        service.Post([](History &h) {
            for (int i = 0; i < 3000; ++i)
                h.Visit("https://shop" + std::to_string(i) + ".example/", "Shop " + std::to_string(i), History::Now());
        });
        service.Post([](History &h) {
            while (!h.LoadIndexStep(100)) {
            }
        });
        // Read while the worker writes and loads: never more than what is in, never torn.
        size_t seen = 0;
        while (!history.IndexComplete()) {
            const auto found = history.CompleteFromIndex("shop1", 5000);
            for (const auto &page : found)
                ASSERT_EQ(page.address.rfind("https://shop1", 0), 0u) << page.address;
            seen = std::max(seen, found.size());
        }
        EXPECT_EQ(history.CompleteFromIndex("shop1", 5000).size(), 1111u); // shop1, shop10-19, shop100-199, shop1000-1999
        service.Post([](History &h) { h.Visit("https://last.example/", "Last", History::Now()); });
    } // the service goes: the visit given before is written
    History again(path);
    EXPECT_EQ(again.Count(), 3001);
}
