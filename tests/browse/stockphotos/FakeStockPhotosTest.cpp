// The fake backend's stock-photo service, driven through the picker's own
// data sources and the HTTP client as the program wires them: a collection
// paged to its end, searches by tag, the key check, sized renditions and the
// download report.
#include "FakeBackend.h"
#include "FakeStockPhotos.h"

#include "browse/explore/stockphotos/PagedDataSource.h"
#include "platform/Services.h"
#include "platform/net/HttpClient.h"
#include "StockPhotoTestSupport.h"

#include <QImage>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

namespace {

namespace stock = fake_backend::stock_photos;

// Success and failure both raise the same counter, so a test can wait for one number whatever the
// outcome and then look at the error, which stays set once a load has failed.
struct Counter : PagedDataSourceDelegate {
    int reports = 0;
    std::optional<StockPhotoError> error;
    void dataSourceWillLoadPage(PagedDataSource*) override {}
    void dataSourceDidLoadItems(PagedDataSource*, const QList<UnsplashPhoto>&) override { ++reports; }
    void dataSourceDidFailLoading(PagedDataSource*, const StockPhotoError& e) override
    {
        ++reports;
        error = e;
    }
};

class FakeStockPhotosTest : public stock_test::StockPhotoTest {
protected:
    void SetUp() override
    {
        // The base class is set up first, as the lines after it use its services. The picker's
        // configuration is built last, because it takes its address and key from the settings just
        // written.
        StockPhotoTest::SetUp();
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
        setUnsplashConfiguration(UnsplashPhotoPickerConfiguration());
    }

    // Loads pages until the source reports the end; the sizes of the pages.
    QList<int> loadAll(PagedDataSource& source)
    {
        QList<int> sizes;
        Counter counter;
        source.setDelegate(&counter);
        while (source.canFetchMore()) {
            // Both values are taken before the load starts: the counter to notice the new report,
            // and the item count to work out the size of the page.
            const int before = counter.reports;
            const qsizetype had = source.items().size();
            source.loadNextPage();
            // A timeout or an error ends the loop before a size is added, so the returned list
            // comes out short and the caller's comparison fails.
            if (!settle([&] { return counter.reports > before; }) || counter.error)
                break;
            sizes.append(int(source.items().size() - had));
        }
        // The counter is local to this function, so the source must let go of it before returning.
        source.setDelegate(nullptr);
        return sizes;
    }

    platform::HttpResponse get(const QString& url, const platform::HttpHeaders& headers = {})
    {
        // The callback writes to these locals by reference, and waiting for done turns the
        // asynchronous request into a plain return value.
        platform::HttpResponse result;
        bool done = false;
        services().http().get(QUrl(url), [&](const platform::HttpResponse& r) {
            result = r;
            done = true;
        }, headers);
        EXPECT_TRUE(settle([&] { return done; }));
        return result;
    }

    fake_backend::FakeBackend backend;
};

TEST_F(FakeStockPhotosTest, SettingsPointThePickerAtTheFake)
{
    const UnsplashPhotoPickerConfiguration& configuration = unsplashConfiguration();
    EXPECT_EQ(configuration.apiURL, backend.baseUrl() + "/");
    EXPECT_EQ(configuration.accessKey, stock::accessKey());
    EXPECT_FALSE(configuration.secretKey.isEmpty());
}

TEST_F(FakeStockPhotosTest, CollectionAndSearchesPageToTheirEnds)
{
    auto collection = std::make_shared<PagedDataSource>(PhotosDataSourceFactory::collection(stock::collectionId));
    // The source keeps its items across pages, so each size is a difference: 95 photos come as
    // three pages of 30 and a rest of 5, and the short page marks the end.
    EXPECT_EQ(loadAll(*collection), QList<int>({30, 30, 30, 5}));
    QSet<qint64> widths;
    QSet<QString> colours;
    for (const UnsplashPhoto& photo : collection->items()) {
        // The shape in thousandths as a whole number, so equal shapes fall together in the set:
        // 3000 by 4000 gives 750.
        widths.insert(photo.width * 1000 / photo.height);
        colours.insert(photo.color->name());
        EXPECT_TRUE(photo.url(UnsplashPhoto::URLKind::regular));
        EXPECT_TRUE(photo.link(UnsplashPhoto::LinkKind::downloadLocation));
    }
    EXPECT_GE(widths.size(), 5);
    EXPECT_EQ(colours.size(), 8);

    auto red = std::make_shared<PagedDataSource>(PhotosDataSourceFactory::search("Red"));
    // Exactly 30 matches fill one page, which cannot show that it is the last, so a second and
    // empty page is fetched. The capital letter does not matter to the search.
    EXPECT_EQ(loadAll(*red), QList<int>({30, 0}));
    auto redCircles = std::make_shared<PagedDataSource>(PhotosDataSourceFactory::search("red  circle"));
    // Two words narrow the result to 6, and the doubled space between them does no harm.
    EXPECT_EQ(loadAll(*redCircles), QList<int>({6}));
    auto nothing = std::make_shared<PagedDataSource>(PhotosDataSourceFactory::search("red & blue"));
    EXPECT_EQ(loadAll(*nothing), QList<int>({0}));
    // One request per page listed above: 4 for the collection, 2 for red, and 1 for each of the
    // other two searches.
    EXPECT_EQ(backend.requestCount("stock-pages"), 4 + 2 + 1 + 1);
}

TEST_F(FakeStockPhotosTest, PagesNeedAClientId)
{
    services().settings().set("stock_photo_access_key", "");
    // The configuration is built again after the setting changes, as in SetUp, so that the request
    // goes out with the changed key.
    setUnsplashConfiguration(UnsplashPhotoPickerConfiguration());
    auto collection = std::make_shared<PagedDataSource>(PhotosDataSourceFactory::collection(stock::collectionId));
    Counter counter;
    collection->setDelegate(&counter);
    collection->loadNextPage();
    ASSERT_TRUE(settle([&] { return counter.reports == 1; }));
    ASSERT_TRUE(counter.error);
    EXPECT_EQ(counter.error->kind, StockPhotoError::Kind::http);
    EXPECT_EQ(counter.error->code, 401);
    // The counter was declared after the source and is destroyed before it, so it is detached
    // first.
    collection->setDelegate(nullptr);
}

TEST_F(FakeStockPhotosTest, RenditionsHonourTheAskedBoundsAndReportsTheKey)
{
    const QString image = backend.baseUrl() + "/stock/photos/sp-0002.jpg";  // 3000 x 4000
    // The picture is fitted into the box with its shape kept: 300 / 3000 = 0.1 and 200 / 4000 =
    // 0.05, and the smaller factor gives 150 by 200. The bounds prevail over the width of 1080.
    const platform::HttpResponse sized = get(image + "?w=1080&max-w=300.0&max-h=200.0");
    ASSERT_TRUE(sized.ok());
    EXPECT_EQ(sized.header("content-type"), "image/jpeg");
    EXPECT_EQ(QImage::fromData(sized.body).size(), QSize(150, 200));
    EXPECT_EQ(get(backend.baseUrl() + "/stock/photos/sp-9999.jpg").statusCode, 404);

    const QString report = backend.baseUrl() + "/stock/photos/sp-0002/download";
    // The refused report counts as a request too, which is why the total at the end is 2.
    EXPECT_EQ(get(report).statusCode, 401);
    const platform::HttpResponse reported = get(report + "?client_id=" + stock::accessKey());
    ASSERT_TRUE(reported.ok());
    EXPECT_TRUE(QJsonDocument::fromJson(reported.body).object().value("url").toString().endsWith("sp-0002.jpg"));
    EXPECT_EQ(backend.requestCount("stock-downloads"), 2);
}

TEST_F(FakeStockPhotosTest, InjectedFailureIsAServerError)
{
    backend.failName("stock-pages");
    auto collection = std::make_shared<PagedDataSource>(PhotosDataSourceFactory::collection(stock::collectionId));
    Counter counter;
    collection->setDelegate(&counter);
    collection->loadNextPage();
    ASSERT_TRUE(settle([&] { return counter.reports == 1; }));
    ASSERT_TRUE(counter.error);
    // An injected failure arrives as a different kind from the refused key above, which was an
    // http error with code 401.
    EXPECT_EQ(counter.error->kind, StockPhotoError::Kind::networkService);
    collection->setDelegate(nullptr);
}

} // namespace
