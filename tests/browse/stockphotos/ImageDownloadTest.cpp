// The photo download and cache of the stock-photo grid, and the drag-and-drop
// provider, against loopback servers: cached images at once, one download at
// a time, error pages never stored or handed over, cancel then reload, the
// cache's capacities and its files, and the provider's JSON and JPEG forms.
#include "browse/explore/stockphotos/ImageCache.h"
#include "browse/explore/stockphotos/ImageDownloader.h"
#include "browse/explore/stockphotos/UnsplashPhotoItemProvider.h"
#include "platform/files/Folders.h"
#include "StockPhotoTestSupport.h"
#include "support/LoopbackServer.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QUrlQuery>

#include <gtest/gtest.h>

using testing_support::LoopbackServer;

namespace {

// Encodes a solid-colour image as PNG in memory. The QBuffer writes straight into the local byte
// array, so the bytes are complete once save returns. PNG keeps the exact size, and the tests tell
// images apart by it: an 8 by 6 image decodes to QSize(8, 6) again.
QByteArray png(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

LoopbackServer::Response pngResponse(QSize size, QColor colour)
{
    LoopbackServer::Response response = LoopbackServer::Response::text(png(size, colour));
    response.contentType = "image/png";
    return response;
}

class ImageDownloadTest : public stock_test::StockPhotoTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because services() is used after it. The shared cache is
        // dropped before the test body runs, since it keeps the capacities it was first made with
        // and would otherwise carry them, and its entries in memory, over from an earlier test.
        StockPhotoTest::SetUp();
        ImageCache::resetShared();
        configure(server.baseUrl() + "/");
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the cache works in a folder under
        // services().folders(), so it goes before the base fixture is torn down.
        ImageCache::resetShared();
        StockPhotoTest::TearDown();
    }

    // One call of the downloader's callback. The flag is the downloader's own word on whether the
    // image came from the cache.
    struct Delivery {
        QImage image;
        bool cached = false;
    };

    LoopbackServer server;
};

TEST_F(ImageDownloadTest, DownloadedImageIsCachedAndServedAtOnceNextTime)
{
    server.on("/a.png", pngResponse({8, 6}, Qt::red));
    ImageCache& cache = ImageCache::cache();
    EXPECT_EQ(cache.directory(), services().folders().caches() + "/unsplash");
    ImageDownloader downloader(cache);
    QList<Delivery> deliveries;
    // Both downloaders below append to the same list, so the position of an entry tells which call
    // delivered it: 0 for the network, 1 for the cache.
    auto collect = [&](const QImage& image, bool cached) { deliveries.append({image, cached}); };
    downloader.downloadPhoto(QUrl(server.url("/a.png")), collect);
    // A download from the network must not call back from inside downloadPhoto. The cached case
    // further down does exactly that, and the two checks together fix the difference.
    EXPECT_TRUE(deliveries.isEmpty());
    ASSERT_TRUE(settle([&] { return deliveries.size() == 1; }));
    EXPECT_FALSE(deliveries.at(0).cached);
    EXPECT_EQ(deliveries.at(0).image.size(), QSize(8, 6));
    EXPECT_TRUE(QFile::exists(cache.directory() + "/" + ImageCache::fileNameFor(QUrl(server.url("/a.png")))));

    // A second downloader over the same cache shows that the hit comes from the cache and not from
    // something the first downloader remembered.
    ImageDownloader other(cache);
    other.downloadPhoto(QUrl(server.url("/a.png")), collect);
    ASSERT_EQ(deliveries.size(), 2);  // before the call returned
    EXPECT_TRUE(deliveries.at(1).cached);
    // Still the one request of the first download, so the cached delivery did not also ask the
    // server.
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(ImageDownloadTest, SecondRequestWhileOneRunsIsIgnored)
{
    LoopbackServer::Response slow = pngResponse({4, 4}, Qt::blue);
    // The delay keeps the first download running while the second call is made; an instant answer
    // would make the overlap a matter of luck.
    slow.delayMs = 200;
    server.on("/first.png", slow);
    server.on("/second.png", pngResponse({2, 2}, Qt::green));
    ImageDownloader downloader(ImageCache::cache());
    QList<QSize> sizes;
    downloader.downloadPhoto(QUrl(server.url("/first.png")), [&](const QImage& i, bool) { sizes.append(i.size()); });
    // This call is dropped, not queued: its callback must not run later either, even though the 2
    // by 2 image is there to be fetched.
    downloader.downloadPhoto(QUrl(server.url("/second.png")), [&](const QImage& i, bool) { sizes.append(i.size()); });
    ASSERT_TRUE(settle([&] { return !sizes.isEmpty(); }));
    // Gives a wrongly queued second download the time to show itself. Checking as soon as the
    // first image arrived could pass too early.
    drain();
    EXPECT_EQ(sizes, QList<QSize>({QSize(4, 4)}));
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(ImageDownloadTest, ErrorPagesAreNeitherShownNorStored)
{
    // The two answers fail in different ways. This one keeps the default status but its body is no
    // image; the next one is a perfectly good PNG sent with status 404. Checking only the body or
    // only the status would let one of them through.
    server.on("/html.png", LoopbackServer::Response::text("<html>not found</html>"));
    LoopbackServer::Response picturePage = pngResponse({3, 3}, Qt::red);
    picturePage.status = 404;
    server.on("/missing.png", picturePage);
    ImageDownloader downloader(ImageCache::cache());
    int calls = 0;
    for (const char* path : {"/html.png", "/missing.png"}) {
        downloader.downloadPhoto(QUrl(server.url(path)), [&](const QImage&, bool) { ++calls; });
        // The callback is not expected to run, so the end of the download is read from
        // isDownloading. The same downloader then takes the second path, which also shows that a
        // failure leaves it free for new work.
        ASSERT_TRUE(settle([&] { return !downloader.isDownloading(); }));
        drain();
    }
    EXPECT_EQ(calls, 0);
    // Neither half of the cache may hold anything: no file in its folder and no bytes in memory.
    EXPECT_TRUE(QDir(ImageCache::cache().directory()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(ImageCache::cache().memoryUsage(), 0);
}

TEST_F(ImageDownloadTest, CancelFreesTheDownloaderAndDropsTheCancelledImage)
{
    LoopbackServer::Response stalled = pngResponse({5, 5}, Qt::red);
    stalled.delayMs = 10000;
    server.on("/old.png", stalled);
    server.on("/new.png", pngResponse({7, 7}, Qt::green));
    ImageDownloader downloader(ImageCache::cache());
    QList<QSize> sizes;
    downloader.downloadPhoto(QUrl(server.url("/old.png")), [&](const QImage& i, bool) { sizes.append(i.size()); });
    // Waits until the server has the request, so that cancel meets a download in progress and not
    // one that has yet to be sent.
    ASSERT_TRUE(settle([&] { return server.requestCount() == 1; }));
    downloader.cancel();
    // Both flags are read with no event handling in between: cancel has to take effect before it
    // returns, or the next downloadPhoto would be ignored as a second request.
    EXPECT_TRUE(downloader.isCancelled());
    EXPECT_FALSE(downloader.isDownloading());
    downloader.downloadPhoto(QUrl(server.url("/new.png")), [&](const QImage& i, bool) { sizes.append(i.size()); });
    EXPECT_FALSE(downloader.isCancelled());
    ASSERT_TRUE(settle([&] { return !sizes.isEmpty(); }));
    // The old answer is let go only after the new image has arrived. Had cancel left the old
    // callback connected, a 5 by 5 entry would now join the 7 by 7 one.
    server.releaseStalled();
    drain();
    EXPECT_EQ(sizes, QList<QSize>({QSize(7, 7)}));
}

TEST_F(ImageDownloadTest, CacheKeepsToItsCapacitiesAndReusesItsFiles)
{
    const QString directory = services().folders().caches() + "/bounded";
    // Each entry is 400 bytes, so two fit both limits (800 against 900 in memory and 1000 on disk)
    // and a third, at 1200, fits neither.
    const QByteArray a(400, 'a'), b(400, 'b'), c(400, 'c');
    {
        ImageCache cache(directory, 900, 1000);
        cache.store(QUrl("https://h.example/a"), a);
        cache.store(QUrl("https://h.example/b"), b);
        ASSERT_TRUE(cache.cachedData(QUrl("https://h.example/a")));  // a is now the most recent
        // Storing c has to push one entry out of memory and one off the disk. With a just read, b
        // is the entry used longest ago.
        cache.store(QUrl("https://h.example/c"), c);
        EXPECT_LE(cache.memoryUsage(), 900);
        EXPECT_LE(cache.diskUsage(), 1000);
        EXPECT_EQ(QDir(directory).entryList(QDir::Files).size(), 2);
        // At 2000 bytes this is larger than either capacity, so no eviction could make room for
        // it. It must leave no file behind, and the files already there must survive, as the 800
        // bytes after reopening show.
        cache.store(QUrl("https://h.example/huge"), QByteArray(2000, 'h'));
        EXPECT_LE(cache.memoryUsage(), 900);
        EXPECT_FALSE(QFile::exists(directory + "/" + ImageCache::fileNameFor(QUrl("https://h.example/huge"))));
    }
    // The first cache is gone by now, so all that is known here comes from the files: two of 400
    // bytes make 800 on disk. Memory starts at 0, and c is then read back from its file.
    ImageCache reopened(directory, 900, 1000);
    EXPECT_EQ(reopened.diskUsage(), 800);
    EXPECT_EQ(reopened.memoryUsage(), 0);
    EXPECT_EQ(reopened.cachedData(QUrl("https://h.example/c")), c);
    EXPECT_FALSE(reopened.cachedData(QUrl("https://h.example/nothing")));
}

TEST_F(ImageDownloadTest, SharedCacheTakesTheCapacitiesCurrentAtFirstUse)
{
    UnsplashPhotoPickerConfiguration first;
    first.memoryCapacity = 1234;
    first.diskCapacity = 5678;
    // This must come before the first ImageCache::cache() of the test, because that call makes the
    // cache and fixes its capacities.
    setUnsplashConfiguration(first);
    ImageCache& cache = ImageCache::cache();
    UnsplashPhotoPickerConfiguration second;
    // Changing the configuration afterwards neither replaces the cache, hence the same address,
    // nor resizes it.
    setUnsplashConfiguration(second);
    EXPECT_EQ(&ImageCache::cache(), &cache);
    EXPECT_EQ(cache.memoryCapacity(), 1234);
    EXPECT_EQ(cache.diskCapacity(), 5678);
}

class ItemProviderTest : public ImageDownloadTest {
protected:
    // Makes a decodable photo record, with the full rendition or the download link left out on
    // request. QJsonObject is a value, so urls and links are edited as copies and have to be
    // inserted again for the removal to count.
    UnsplashPhoto photo(bool withFull = true, bool withDownloadLocation = true)
    {
        QJsonObject json = stock_test::photoJson("p1", 4000, 3000, server.baseUrl());
        QJsonObject urls = json.value("urls").toObject();
        if (!withFull)
            urls.remove("full");
        json.insert("urls", urls);
        QJsonObject links = json.value("links").toObject();
        if (!withDownloadLocation)
            links.remove("download_location");
        json.insert("links", links);
        return *UnsplashPhoto::fromJson(json);
    }

    // The called flag separates a callback that has not run yet from one that ran; two empty
    // optionals alone could mean either.
    struct Outcome {
        std::optional<QByteArray> data;
        std::optional<StockPhotoError> error;
        bool called = false;
    };
};

TEST_F(ItemProviderTest, JsonRecordRoundTrips)
{
    const UnsplashPhotoItemProvider provider(photo());
    Outcome outcome;
    // The JSON form needs no network, so the callback runs before this call returns and the
    // outcome is checked without waiting.
    provider.loadDataWithTypeIdentifier("com.unsplash.photo", [&](auto data, auto error) {
        outcome = {data, error, true};
    });
    ASSERT_TRUE(outcome.called && outcome.data);
    std::optional<StockPhotoError> error;
    // The record is read back although the type given is public.jpeg, so this type name does not
    // stop valid JSON from being decoded.
    const auto back = UnsplashPhotoItemProvider::objectWithItemProviderData(*outcome.data, "public.jpeg", &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->photo.identifier, "p1");
    EXPECT_EQ(back->photo.width, 4000);
    EXPECT_EQ(back->photo.color->rgba(), provider.photo.color->rgba());
    EXPECT_EQ(back->photo.urls, provider.photo.urls);
    EXPECT_EQ(back->photo.links, provider.photo.links);

    EXPECT_FALSE(UnsplashPhotoItemProvider::objectWithItemProviderData("{\"photo\":{}}", "com.unsplash.photo", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, StockPhotoError::Kind::decoding);
    // The two lists differ on purpose of use: a photo can be handed out as a record or as a JPEG,
    // but it can be rebuilt from the record alone.
    EXPECT_EQ(UnsplashPhotoItemProvider::writableTypeIdentifiersForItemProvider(),
              QStringList({"com.unsplash.photo", "public.jpeg"}));
    EXPECT_EQ(UnsplashPhotoItemProvider::readableTypeIdentifiersForItemProvider(), QStringList({"com.unsplash.photo"}));
}

TEST_F(ItemProviderTest, UnknownTypeAndMissingRenditionFailAtOnce)
{
    Outcome png;
    UnsplashPhotoItemProvider(photo()).loadDataWithTypeIdentifier("public.png", [&](auto data, auto error) {
        png = {data, error, true};
    });
    ASSERT_TRUE(png.called && png.error);
    EXPECT_EQ(png.error->kind, StockPhotoError::Kind::invalidTypeIdentifier);
    EXPECT_EQ(png.error->description, "public.png");

    Outcome noFull;
    // photo(false) has no full rendition, so there is no link to fetch the JPEG from. The failure
    // comes at once, and the request count below stays 0 for both failures.
    UnsplashPhotoItemProvider(photo(false)).loadDataWithTypeIdentifier("public.jpeg", [&](auto data, auto error) {
        noFull = {data, error, true};
    });
    ASSERT_TRUE(noFull.called && noFull.error);
    EXPECT_EQ(noFull.error->kind, StockPhotoError::Kind::cannotDecodeLink);
    EXPECT_FALSE(noFull.data);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ItemProviderTest, JpegDownloadReportsOnlyASuccess)
{
    // The reports field is the number of requests expected at the photo's download link. It is 1
    // just when the picture arrives and the record has that link; an error page gives 0 even with
    // the link present.
    struct Case {
        const char* name;
        int status;
        bool withDownloadLocation;
        bool delivers;
        int reports;
    };
    const Case cases[] = {{"success", 200, true, true, 1},
                          {"success without link", 200, false, true, 0},
                          {"error page", 404, true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server lives through all the cases, so its record of requests is emptied to make the
        // counts below belong to one case.
        server.clearRequests();
        LoopbackServer::Response jpeg = pngResponse({6, 4}, Qt::red);
        jpeg.status = c.status;
        server.on("/p1.jpg", jpeg);
        server.on("/photos/p1/download", LoopbackServer::Response::json(QJsonObject{{"url", "x"}}));
        Outcome outcome;
        // The provider is a temporary and is gone at the end of this statement, while the download
        // still runs. The callback has to arrive all the same, so the download must not lean on
        // the provider object.
        UnsplashPhotoItemProvider(photo(true, c.withDownloadLocation))
            .loadDataWithTypeIdentifier("public.jpeg", [&](auto data, auto error) { outcome = {data, error, true}; });
        ASSERT_TRUE(settle([&] { return outcome.called; }));
        drain();
        // The report is a request of its own and may reach the server after the data was
        // delivered. For the first case this waits for 1 + 1 requests; for the others the
        // picture's single request is already enough.
        settle([&] { return server.requestCount() >= 1 + c.reports; }, 500);
        EXPECT_EQ(outcome.data.has_value(), c.delivers);
        EXPECT_EQ(outcome.error.has_value(), !c.delivers);
        int reports = 0;
        for (const LoopbackServer::Request& r : server.requests())
            if (r.path == "/photos/p1/download") {
                ++reports;
                EXPECT_EQ(r.queryValue("client_id"), "test-access-key");
            }
        EXPECT_EQ(reports, c.reports);
    }
}

} // namespace
