// Where a library photo was taken: the coordinate read from its EXIF GPS
// entries, and the index keeping it with the favourite mark and the kind of
// picture across later additions.
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PhotoLocation.h"
#include "platform/photos/GpsExif.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Small generated pictures are turned into JPEG bytes, given GPS entries as text, and passed
// either straight to the EXIF reader or into a photo library. The first two tests need no library:
// one compares parsed coordinates with a table, the other probes the range check. The fixture
// tests share a library over the services' photo folder and judge it by the assets it lists, after
// real additions or after an index file written by hand.
QImage picture()
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

TEST(PhotoLocation, ReadFromTheExifGpsEntries)
{
    const QByteArray plain = gps_exif::jpeg(picture());
    struct Row {
        const char* name;
        std::string latitude, latitudeRef, longitude, longitudeRef;
        std::optional<platform::PhotoLocation> expected;
    };
    // Each coordinate is degrees, minutes and seconds as fractions: 48 + 51/60 + 24/3600 gives
    // 48.8566667, and 3075/100 minutes is 30.75/60 = 0.5125 degrees. "S" and "W" make the value
    // negative. One missing or unusable part must cost the whole location, not just one half of
    // it.
    const Row rows[] = {
        {"north east", "48/1 51/1 2400/100", "N", "2/1 21/1 0/1", "E", platform::PhotoLocation{48.8566667, 2.35}},
        {"south west", "33/1 52/1 0/1", "S", "151/1 12/1 36/1", "W", platform::PhotoLocation{-33.8666667, -151.21}},
        {"decimal minutes", "10/1 3075/100 0/1", "N", "20/1 0/1 0/1", "E", platform::PhotoLocation{10.5125, 20}},
        {"no latitude reference", "48/1 51/1 0/1", "", "2/1 21/1 0/1", "E", std::nullopt},
        {"no longitude", "48/1 51/1 0/1", "N", "", "", std::nullopt},
        {"an unknown reference", "48/1 51/1 0/1", "X", "2/1 21/1 0/1", "E", std::nullopt},
        {"a zero denominator", "48/0 51/1 0/1", "N", "2/1 21/1 0/1", "E", std::nullopt},
        {"no GPS entries", "", "", "", "", std::nullopt},
    };
    for (const Row& row : rows) {
        const QByteArray file = gps_exif::withGps(plain, row.latitude, row.latitudeRef, row.longitude, row.longitudeRef);
        const std::optional<platform::PhotoLocation> location = platform::exifLocation(file);
        // Stops on a mismatch, so the expected value is dereferenced below only when both sides
        // hold one.
        ASSERT_EQ(location.has_value(), row.expected.has_value()) << row.name;
        if (location) {
            // The expected values are rounded to seven decimals, so they are compared within a
            // tolerance.
            EXPECT_NEAR(location->latitude, row.expected->latitude, 1e-6) << row.name;
            EXPECT_NEAR(location->longitude, row.expected->longitude, 1e-6) << row.name;
        }
    }
    EXPECT_FALSE(platform::exifLocation(QByteArray()).has_value());
    EXPECT_FALSE(platform::exifLocation(QByteArray("not a picture at all")).has_value());
}

TEST(PhotoLocation, ValidCoordinatesLieOnTheGlobe)
{
    using platform::PhotoLocation;
    EXPECT_TRUE((PhotoLocation{0, 0}.isValid()));
    // Both limits are inclusive; the next two lines go half a degree past a limit.
    EXPECT_TRUE((PhotoLocation{-90, 180}.isValid()));
    EXPECT_FALSE((PhotoLocation{90.5, 0}.isValid()));
    EXPECT_FALSE((PhotoLocation{0, -180.5}.isValid()));
    EXPECT_FALSE((PhotoLocation{INFINITY, 0}.isValid()));
    // NaN compares false with every bound, so a check that only looked for values beyond the
    // limits would accept it.
    EXPECT_FALSE((PhotoLocation{0, std::nan("")}.isValid()));
}

class PhotoTraitsTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        library = std::make_unique<platform::PhotoLibrary>(services().folders().photoLibrary());
        library->setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    }

    std::optional<platform::PhotoAsset> add(const QByteArray& bytes, const platform::PhotoAssetTraits& traits = {})
    {
        // Stays empty if the addition reports no asset; the error text is dropped.
        std::optional<platform::PhotoAsset> added;
        library->performChangesCreatingImageAsset(bytes, QStringLiteral("IMG.jpg"), traits,
                                                  [&](std::optional<platform::PhotoAsset> asset, QString) {
                                                      added = asset;
                                                  });
        // The callback writes to a local variable by reference, so pending work has to run before
        // this function returns.
        clock().runAll();
        return added;
    }

    std::unique_ptr<platform::PhotoLibrary> library;
};

TEST_F(PhotoTraitsTest, TheIndexKeepsFavouriteLocationAndKindAcrossLaterAdditions)
{
    const QByteArray located = gps_exif::withGps(gps_exif::jpeg(picture()), "48/1 51/1 2400/100", "N",
                                                 "2/1 21/1 0/1", "E");
    // The order of the four additions fixes the indexes checked below.
    ASSERT_TRUE(add(located, {true, platform::PhotoAssetKind::depthEffect}));
    ASSERT_TRUE(add(gps_exif::jpeg(picture()), {false, platform::PhotoAssetKind::standard}));
    ASSERT_TRUE(add(gps_exif::jpeg(picture())));
    // A later addition of another kind writes the index again.
    bool added = false;
    // This call takes a picture instead of file bytes and has no traits, so its entry ends with no
    // location and an unknown kind.
    library->performChangesCreatingAsset(picture(), [&](std::optional<platform::PhotoAsset> a, QString) { added = a.has_value(); });
    clock().runAll();
    ASSERT_TRUE(added);

    // A fresh library object reads everything back from the file.
    const QList<platform::PhotoAsset> assets = platform::PhotoLibrary(library->folder()).assets();
    ASSERT_EQ(assets.size(), 4);
    EXPECT_TRUE(assets[0].favorite);
    ASSERT_TRUE(assets[0].location.has_value());
    EXPECT_NEAR(assets[0].location->latitude, 48.8566667, 1e-6);
    EXPECT_NEAR(assets[0].location->longitude, 2.35, 1e-6);
    EXPECT_EQ(assets[0].kind, platform::PhotoAssetKind::depthEffect);
    EXPECT_FALSE(assets[1].favorite);
    EXPECT_FALSE(assets[1].location.has_value());
    EXPECT_EQ(assets[1].kind, platform::PhotoAssetKind::standard);
    // Traits left at their default read as unknown, which is kept apart from an explicit standard.
    EXPECT_EQ(assets[2].kind, platform::PhotoAssetKind::unknown);
    EXPECT_EQ(assets[3].kind, platform::PhotoAssetKind::unknown);
    EXPECT_FALSE(assets[3].location.has_value());
}

TEST_F(PhotoTraitsTest, EntriesOfTheWrongTypeReadAsAbsent)
{
    // Nothing has been added yet, and opening a file for writing does not create its folder.
    QDir().mkpath(library->folder());
    QFile file(QDir(library->folder()).filePath(QStringLiteral("index.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"assets":[
        {"id":"A","file":"a.jpg","type":"image","favorite":"yes","location":{"latitude":"48","longitude":2},"kind":7},
        {"id":"B","file":"b.jpg","type":"image","favorite":true,"location":[1,2],"kind":"panorama"},
        {"id":"C","file":"c.jpg","type":"image","location":{"latitude":-12.5,"longitude":130}}]})");
    // Closing flushes the buffered text before the library reads the file.
    file.close();
    const QList<platform::PhotoAsset> assets = library->assets();
    // A badly typed entry loses only itself; the asset stays in the list.
    ASSERT_EQ(assets.size(), 3);
    EXPECT_FALSE(assets[0].favorite);
    // The longitude is a proper number, but the latitude is a string, so the whole location is
    // dropped.
    EXPECT_FALSE(assets[0].location.has_value());
    EXPECT_EQ(assets[0].kind, platform::PhotoAssetKind::unknown);
    EXPECT_TRUE(assets[1].favorite);
    EXPECT_FALSE(assets[1].location.has_value());
    EXPECT_EQ(assets[1].kind, platform::PhotoAssetKind::unknown);
    ASSERT_TRUE(assets[2].location.has_value());
    // Exact comparison works because -12.5 and 130 have exact binary forms.
    EXPECT_EQ(assets[2].location->latitude, -12.5);
    EXPECT_EQ(assets[2].location->longitude, 130);
}

} // namespace
