// The paged data source against a loopback service: short and full pages,
// the end of paging, a second load while one runs, a failed page, reset, and
// the report of a request that a reset cancelled.
#include "browse/explore/stockphotos/PagedDataSource.h"
#include "StockPhotoTestSupport.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

using stock_test::photosJson;
using testing_support::LoopbackServer;

namespace {

// Writes down the delegate calls in order as short words, so that a test can compare a whole
// course of events with one list.
struct Recorder : PagedDataSourceDelegate {
    QStringList events;
    QList<int> loadedCounts;
    std::optional<StockPhotoError> lastError;
    void dataSourceWillLoadPage(PagedDataSource*) override { events.append("will"); }
    void dataSourceDidLoadItems(PagedDataSource*, const QList<UnsplashPhoto>& items) override
    {
        events.append("loaded");
        loadedCounts.append(int(items.size()));
    }
    void dataSourceDidFailLoading(PagedDataSource*, const StockPhotoError& error) override
    {
        events.append("failed");
        lastError = error;
    }
    // Counts finished loads, good or bad, and leaves out "will". The events will, failed, loaded
    // give 2.
    int reports() const { return int(events.count("loaded") + events.count("failed")); }
};

class PagedDataSourceTest : public stock_test::StockPhotoTest {
protected:
    void SetUp() override
    {
        StockPhotoTest::SetUp();
        configure(server.baseUrl() + "/");
    }

    std::shared_ptr<PagedDataSource> makeSource(std::shared_ptr<PhotosDataSourceFactory> factory)
    {
        auto source = std::make_shared<PagedDataSource>(std::move(factory));
        // The source is given a plain pointer to a fixture member. The tests hold their source in
        // a local variable, so it is gone before the recorder is.
        source->setDelegate(&recorder);
        return source;
    }

    // Asks for the next page and waits for its report.
    void load(PagedDataSource& source)
    {
        // Taken before the call, because a report can come from inside loadNextPage, as it does
        // when a page is already being fetched. Counting afterwards would miss it and wait in
        // vain.
        const int before = recorder.reports();
        source.loadNextPage();
        // A failed ASSERT in a helper leaves the helper and not the test that called it; the test
        // goes on with its own checks.
        ASSERT_TRUE(settle([&] { return recorder.reports() > before; }));
    }

    // Serves pages of the given sizes in turn for searches (wrapped in
    // "results") and collections (a bare array).
    void servePages(QList<int> sizes)
    {
        // The handlers stay with the server after this function returns, so they share ownership
        // of the list and the counter. Both routes advance the same counter.
        auto pages = std::make_shared<QList<int>>(std::move(sizes));
        auto next = std::make_shared<int>(0);
        auto answer = [pages, next](bool search) {
            // Requests past the end of the list get an empty page. The identifiers start at index
            // * 100, so the second page begins at p100 and pages of 30 share no photo.
            const int index = (*next)++;
            const int count = index < pages->size() ? pages->at(index) : 0;
            const QJsonArray photos = photosJson(count, index * 100);
            return search ? LoopbackServer::Response::json(QJsonObject{{"results", photos}})
                          : LoopbackServer::Response::json(photos);
        };
        server.on("/search/photos", [answer](const LoopbackServer::Request&) { return answer(true); });
        server.on("/collections/c1/photos", [answer](const LoopbackServer::Request&) { return answer(false); });
    }

    LoopbackServer server;
    Recorder recorder;
};

TEST_F(PagedDataSourceTest, ShortPageEndsThePaging)
{
    // 12 photos are fewer than the page size of 30, which is enough to tell that no further page
    // exists.
    servePages({12});
    auto source = makeSource(PhotosDataSourceFactory::search("sea"));
    load(*source);
    EXPECT_EQ(source->items().size(), 12);
    EXPECT_FALSE(source->canFetchMore());
    EXPECT_FALSE(source->isFetching());
    EXPECT_EQ(recorder.events, QStringList({"will", "loaded"}));

    // Loading after the end still reports, so a waiting caller is answered: "loaded" with 0 items,
    // no "will" before it, no error, and no second request to the server.
    load(*source);
    EXPECT_EQ(recorder.events, QStringList({"will", "loaded", "loaded"}));
    EXPECT_EQ(recorder.loadedCounts.last(), 0);
    EXPECT_FALSE(source->error());
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.lastRequest().queryValue("query"), "sea");
}

TEST_F(PagedDataSourceTest, FullPageMovesTheCursorAndAnEmptyOneEnds)
{
    // A page of exactly 30 cannot show whether it is the last, so the source moves to page 2 and
    // learns the end from the empty answer.
    servePages({30, 0});
    auto source = makeSource(PhotosDataSourceFactory::collection("c1"));
    load(*source);
    EXPECT_EQ(source->cursor().page, 2);
    EXPECT_TRUE(source->canFetchMore());
    load(*source);
    EXPECT_EQ(source->items().size(), 30);
    EXPECT_FALSE(source->canFetchMore());
    const QList<LoopbackServer::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(1).queryValue("page"), "2");
    for (const LoopbackServer::Request& r : seen) {
        EXPECT_EQ(r.path, "/collections/c1/photos");
        EXPECT_EQ(r.query.size(), 2);  // page and per_page only
    }
}

TEST_F(PagedDataSourceTest, SecondLoadWhileFetchingIsReportedAndSendsNothing)
{
    servePages({30});
    auto source = makeSource(PhotosDataSourceFactory::search("sea"));
    source->loadNextPage();
    source->loadNextPage();
    // Checked before any events are handled: the refusal of the second call is reported at once,
    // and there is a single "will" because nothing new was started.
    EXPECT_EQ(recorder.events, QStringList({"will", "failed"}));
    EXPECT_EQ(recorder.lastError->kind, StockPhotoError::Kind::dataSourceIsFetching);
    // Counts "loaded" itself and not reports(), which the refusal has already raised to 1.
    ASSERT_TRUE(settle([&] { return recorder.events.count("loaded") == 1; }));
    drain();
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(source->items().size(), 30);
}

TEST_F(PagedDataSourceTest, FailedPageKeepsItsCursorAndIsAskedAgain)
{
    // Call 0 succeeds, call 1 answers 500, and call 2 succeeds with photos from p200 on.
    auto calls = std::make_shared<int>(0);
    server.on("/search/photos", [calls](const LoopbackServer::Request&) {
        const int call = (*calls)++;
        if (call == 1)
            return LoopbackServer::Response::text("down", 500);
        return LoopbackServer::Response::json(QJsonObject{{"results", photosJson(30, call * 100)}});
    });
    auto source = makeSource(PhotosDataSourceFactory::search("sea"));
    load(*source);
    load(*source);
    EXPECT_EQ(recorder.events.last(), "failed");
    EXPECT_EQ(recorder.lastError->kind, StockPhotoError::Kind::networkService);
    EXPECT_EQ(source->items().size(), 30);
    // The cursor went to 2 after the first page and stays there after the failure, so the third
    // load asks for page 2 again and the list grows from 30 to 60 with no gap.
    EXPECT_EQ(source->cursor().page, 2);
    EXPECT_TRUE(source->canFetchMore());
    EXPECT_FALSE(source->isFetching());
    load(*source);
    EXPECT_EQ(source->items().size(), 60);
    EXPECT_EQ(server.lastRequest().queryValue("page"), "2");
}

TEST_F(PagedDataSourceTest, ResetRewindsToTheFirstPage)
{
    servePages({30, 30, 30});
    auto source = makeSource(PhotosDataSourceFactory::search("sea"));
    load(*source);
    load(*source);
    ASSERT_EQ(source->items().size(), 60);
    // Reset works before it returns: from 60 items after two pages to none, with the cursor back
    // at 1 and a new load allowed.
    source->resetToFirstPage();
    EXPECT_TRUE(source->items().isEmpty());
    EXPECT_EQ(source->cursor().page, 1);
    EXPECT_TRUE(source->canFetchMore());
    EXPECT_FALSE(source->isFetching());
    EXPECT_FALSE(source->error());
}

TEST_F(PagedDataSourceTest, RequestCancelledByResetIsNotReported)
{
    LoopbackServer::Response stalled = LoopbackServer::Response::json(QJsonObject{{"results", photosJson(30)}});
    stalled.delayMs = 10000;
    // Queued answers go out in the order of the requests: the first load gets the one held back,
    // the load after the reset gets the photos from p500 on.
    server.enqueue(stalled);
    server.enqueue(LoopbackServer::Response::json(QJsonObject{{"results", photosJson(30, 500)}}));
    auto source = makeSource(PhotosDataSourceFactory::search("sea"));
    source->loadNextPage();
    // The first request must have reached the server, both to take the held answer off the queue
    // and to make the reset cancel a request under way.
    ASSERT_TRUE(settle([&] { return server.requestCount() == 1; }));
    source->resetToFirstPage();
    load(*source);
    drain();
    // The cancelled answer is released after the new page is in. A late report would add a third
    // outcome to the events, and late photos would change the count or the first identifier.
    server.releaseStalled();
    drain();
    EXPECT_EQ(recorder.events, QStringList({"will", "will", "loaded"}));
    EXPECT_EQ(source->items().size(), 30);
    EXPECT_EQ(source->items().first().identifier, "p500");
    EXPECT_TRUE(source->canFetchMore());
    EXPECT_FALSE(source->isFetching());
}

} // namespace
