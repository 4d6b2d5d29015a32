// Decoding and encoding of the stock-photo records: the required and lenient
// fields of a photo, its photographer and camera data, the colour text rules,
// the filtering of rendition and link maps, and a round trip through JSON.
#include "browse/explore/stockphotos/UnsplashPhoto.h"
#include "browse/explore/stockphotos/UrlStringsByKindName.h"
#include "StockPhotoTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using stock_test::photoJson;
using stock_test::userJson;

namespace {

// One row of the photo table. `change` edits a valid photo's JSON, `decodes` says whether the
// result must still be accepted, and `check` looks at the decoded photo. Rows that expect a
// rejection pass nullptr for `check`.
struct PhotoCase {
    const char* name;
    std::function<void(QJsonObject&)> change;
    bool decodes;
    std::function<void(const UnsplashPhoto&)> check;
};

// Takes the object by value, so the caller's copy stays as it was and calls can be nested to
// change several keys. Inserting under a key that already exists replaces its value.
QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    object.insert(key, value);
    return object;
}

TEST(StockPhotoRecords, PhotoDecodingFollowsTheFieldRules)
{
    const std::vector<PhotoCase> cases = {
        {"valid", [](QJsonObject&) {}, true,
         [](const UnsplashPhoto& p) {
             EXPECT_EQ(p.identifier, "a");
             EXPECT_EQ(p.width, 4000);
             EXPECT_EQ(p.height, 3000);
             EXPECT_EQ(p.likesCount, 7);
             // A colour of six digits has no alpha of its own and comes out opaque, hence the
             // 0xFF.
             EXPECT_EQ(p.color->rgba(), qRgba(0x2F, 0x5D, 0xA8, 0xFF));
             EXPECT_FALSE(p.exif);
             EXPECT_EQ(p.user.creditName(), "Jonas");
         }},
        {"no colour", [](QJsonObject& o) { o.remove("color"); }, false, nullptr},
        {"null colour", [](QJsonObject& o) { o.insert("color", QJsonValue()); }, false, nullptr},
        {"colour of another type", [](QJsonObject& o) { o.insert("color", 3); }, false, nullptr},
        {"short colour", [](QJsonObject& o) { o.insert("color", "#FFF"); }, true,
         [](const UnsplashPhoto& p) { EXPECT_EQ(p.color->rgba(), qRgba(255, 255, 255, 255)); }},
        {"five digits", [](QJsonObject& o) { o.insert("color", "12345"); }, true,
         [](const UnsplashPhoto& p) { EXPECT_EQ(p.color->rgba(), qRgba(0, 0, 0, 0)); }},
        {"first pair not hex", [](QJsonObject& o) { o.insert("color", "ZZ8040"); }, true,
         [](const UnsplashPhoto& p) { EXPECT_EQ(p.color->rgba(), qRgba(0, 0x80, 0x40, 0xFF)); }},
        {"eight digits carry alpha last", [](QJsonObject& o) { o.insert("color", "11223344"); }, true,
         [](const UnsplashPhoto& p) { EXPECT_EQ(p.color->rgba(), qRgba(0x11, 0x22, 0x33, 0x44)); }},
        {"unknown rendition dropped",
         [](QJsonObject& o) {
             // Replaces the whole map that photoJson supplied, so the size checked below counts
             // just these entries: raw and full stay, huge matches no known kind and is skipped,
             // which leaves 2.
             o.insert("urls", QJsonObject{{"raw", "https://i.example/r"}, {"full", "https://i.example/f"},
                                          {"huge", "https://i.example/h"}});
         },
         true,
         [](const UnsplashPhoto& p) {
             EXPECT_EQ(p.urls.size(), 2u);
             EXPECT_EQ(p.url(UnsplashPhoto::URLKind::full)->toString(), "https://i.example/f");
         }},
        {"rendition that is no URL dropped",
         [](QJsonObject& o) {
             // A text that is no URL costs only its own entry. The row after this one shows the
             // stricter side: a rendition whose value is a number rejects the whole photo.
             o.insert("urls", QJsonObject{{"raw", "not a url"}, {"small", "https://i.example/s"}});
         },
         true,
         [](const UnsplashPhoto& p) {
             EXPECT_FALSE(p.url(UnsplashPhoto::URLKind::raw));
             EXPECT_TRUE(p.url(UnsplashPhoto::URLKind::small));
         }},
        {"rendition value not a text", [](QJsonObject& o) { o.insert("urls", QJsonObject{{"raw", 4}}); }, false,
         nullptr},
        {"links without download_location",
         [](QJsonObject& o) { o.insert("links", QJsonObject{{"html", "https://i.example/h"}}); }, true,
         [](const UnsplashPhoto& p) { EXPECT_FALSE(p.link(UnsplashPhoto::LinkKind::downloadLocation)); }},
        {"no links", [](QJsonObject& o) { o.remove("links"); }, false, nullptr},
        {"downloads as text, views missing", [](QJsonObject& o) { o.insert("downloads", "12"); }, true,
         [](const UnsplashPhoto& p) {
             // The text "12" is not converted to a number. It leaves the optional count empty
             // without failing the photo, unlike a null `likes`, which is required and rejects it.
             EXPECT_FALSE(p.downloadsCount);
             EXPECT_FALSE(p.viewsCount);
         }},
        {"downloads and views", [](QJsonObject& o) { o.insert("downloads", 12); o.insert("views", 99); }, true,
         [](const UnsplashPhoto& p) {
             EXPECT_EQ(p.downloadsCount, 12);
             EXPECT_EQ(p.viewsCount, 99);
         }},
        {"null likes", [](QJsonObject& o) { o.insert("likes", QJsonValue()); }, false, nullptr},
        {"fractional width", [](QJsonObject& o) { o.insert("width", 2.5); }, false, nullptr},
        {"empty exif", [](QJsonObject& o) { o.insert("exif", QJsonObject{}); }, true,
         [](const UnsplashPhoto& p) { EXPECT_FALSE(p.exif); }},
        {"exif with a numeric iso",
         [](QJsonObject& o) {
             // The iso is a number here where a text is needed. One unsuitable field empties the
             // whole camera record, but the photo itself still decodes.
             o.insert("exif", QJsonObject{{"aperture", "2.8"}, {"exposure_time", "1/60"}, {"focal_length", "35"},
                                          {"iso", 100}, {"make", "M"}, {"model", "X"}});
         },
         true, [](const UnsplashPhoto& p) { EXPECT_FALSE(p.exif); }},
        {"complete exif",
         [](QJsonObject& o) {
             // Differs from the row above only in having the iso as text, so the pair pins the
             // missing record on that one field.
             o.insert("exif", QJsonObject{{"aperture", "2.8"}, {"exposure_time", "1/60"}, {"focal_length", "35"},
                                          {"iso", "100"}, {"make", "M"}, {"model", "X"}});
         },
         true, [](const UnsplashPhoto& p) { ASSERT_TRUE(p.exif); EXPECT_EQ(p.exif->iso, "100"); }},
        {"user without links", [](QJsonObject& o) { QJsonObject u = userJson(); u.remove("links"); o.insert("user", u); },
         false, nullptr},
    };
    for (const PhotoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a freshly built photo, so an edit made by one row cannot leak into
        // the next.
        QJsonObject json = photoJson("a");
        c.change(json);
        QString error;
        const std::optional<UnsplashPhoto> photo = UnsplashPhoto::fromJson(json, &error);
        // Compares the outcome before anything dereferences the photo. A mismatch ends the test
        // here and prints the decoder's error text, and the trace above names the row.
        ASSERT_EQ(photo.has_value(), c.decodes) << error.toStdString();
        // An empty std::function throws when called, so rows without a check have to be skipped
        // even if their photo decodes.
        if (photo && c.check) {
            c.check(*photo);
        }
        // A rejection must also explain itself: the caller's error string may not stay empty.
        if (!photo) {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// List decoding is all or nothing. Two good photos do not rescue a list with a bad one between
// them, and the caller gets no partial result.
TEST(StockPhotoRecords, OneBadPhotoFailsTheWholeList)
{
    QJsonObject bad = photoJson("b");
    bad.remove("color");
    EXPECT_TRUE(UnsplashPhoto::listFromJson(QJsonArray{photoJson("a"), photoJson("c")}));
    QString error;
    EXPECT_FALSE(UnsplashPhoto::listFromJson(QJsonArray{photoJson("a"), bad, photoJson("c")}, &error));
    // The message gives the zero-based position of the failing element. The bad photo is the
    // second of three, so the text must contain [1].
    EXPECT_TRUE(error.contains("[1]")) << error.toStdString();
}

// Unlike the photo rows, each user row carries its complete JSON, built from a shared base object,
// instead of an edit to apply.
struct UserCase {
    const char* name;
    QJsonObject json;
    bool decodes;
    std::function<void(const UnsplashUser&)> check;
};

// The credit name is chosen in order: a given `name` wins, then first and last name joined by a
// space, or the first name alone, and the username when neither is there. The remaining rows
// separate fields that may be unusable, such as `bio`, from those that reject the user.
TEST(StockPhotoRecords, UserDecodingAndCreditName)
{
    const QJsonObject base = userJson("north");
    const std::vector<UserCase> cases = {
        {"first name, null last name, no name", base, true,
         [](const UnsplashUser& u) { EXPECT_EQ(u.creditName(), "Jonas"); }},
        {"first and last name", with(base, "last_name", "Berg"), true,
         [](const UnsplashUser& u) { EXPECT_EQ(u.creditName(), "Jonas Berg"); }},
        {"name wins", with(with(base, "last_name", "Berg"), "name", "J. B."), true,
         [](const UnsplashUser& u) { EXPECT_EQ(u.creditName(), "J. B."); }},
        {"neither: username", with(base, "first_name", QJsonValue()), true,
         [](const UnsplashUser& u) { EXPECT_EQ(u.creditName(), "north"); }},
        {"numeric bio", with(base, "bio", 42), true, [](const UnsplashUser& u) { EXPECT_FALSE(u.bio); }},
        {"unknown profile size and a value that is no URL",
         with(base, "profile_image",
              QJsonObject{{"small", "https://i.example/s"}, {"medium", "not a url"}, {"large", "https://i.example/l"},
                          {"giant", "https://i.example/g"}}),
         true,
         [](const UnsplashUser& u) {
             // Of the four entries, giant is an unknown size and medium holds no URL, so small and
             // large remain.
             EXPECT_EQ(u.profileImage.size(), 2u);
             EXPECT_TRUE(u.profileImage.count(UnsplashUser::ProfileImageSize::large));
         }},
        {"no links", [&] { QJsonObject o = base; o.remove("links"); return o; }(), false, nullptr},
        {"total likes as text", with(base, "total_likes", "2"), false, nullptr},
        {"no username", [&] { QJsonObject o = base; o.remove("username"); return o; }(), false, nullptr},
    };
    for (const UserCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<UnsplashUser> user = UnsplashUser::fromJson(c.json);
        ASSERT_EQ(user.has_value(), c.decodes);
        if (user && c.check) {
            c.check(*user);
        }
    }
}

TEST(StockPhotoRecords, EncodingThenDecodingKeepsTheRecord)
{
    QJsonObject json = photoJson("rt");
    // Written with a hash and without alpha on purpose, because the encoder uses another form, and
    // the test has to show that both forms decode to the same colour.
    json.insert("color", "#80A0C0");
    json.insert("views", 5);
    json.insert("exif", QJsonObject{{"aperture", "4"}, {"exposure_time", "1/8"}, {"focal_length", "50"},
                                    {"iso", "400"}, {"make", "M"}, {"model", "X"}});
    QJsonObject user = userJson("rt_user");
    // Gives the user a last name, so the credit name at the end is right only if both name parts
    // survive the trip.
    user.insert("last_name", "Vale");
    user.insert("portfolio_url", "https://folio.example/rt");
    json.insert("user", user);
    const UnsplashPhoto photo = *UnsplashPhoto::fromJson(json);

    const QJsonObject encoded = photo.toJson();
    // The encoder drops the hash and writes the alpha as the last pair, so #80A0C0 becomes
    // 80A0C0FF.
    EXPECT_EQ(encoded.value("color").toString(), "80A0C0FF");
    // QJsonObject returns an undefined value for a missing key, and isNull() is false for that.
    // The check therefore demands that an absent count is written as an explicit null, not left
    // out.
    EXPECT_TRUE(encoded.value("downloads").isNull());
    EXPECT_EQ(encoded.value("links").toObject().value("download_location").toString(),
              "https://img.example/photos/rt/download");

    const std::optional<UnsplashPhoto> again = UnsplashPhoto::fromJson(encoded);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->identifier, photo.identifier);
    EXPECT_EQ(again->width, photo.width);
    EXPECT_EQ(again->height, photo.height);
    EXPECT_EQ(again->color->rgba(), photo.color->rgba());
    EXPECT_EQ(again->urls, photo.urls);
    EXPECT_EQ(again->links, photo.links);
    EXPECT_EQ(again->exif, photo.exif);
    EXPECT_EQ(again->viewsCount, 5);
    // Closes the loop on the null written for `downloads`: reading it back gives an empty count
    // again, not zero.
    EXPECT_FALSE(again->downloadsCount);
    EXPECT_EQ(again->user.creditName(), "Jonas Vale");
    EXPECT_EQ(again->user.links, photo.user.links);
    EXPECT_EQ(again->user.profileImage, photo.user.profileImage);
    EXPECT_EQ(again->user.portfolioURL, photo.user.portfolioURL);
    EXPECT_EQ(again->user.totalPhotos, photo.user.totalPhotos);
}

TEST(StockPhotoRecords, MapPairsStopsAtTheFirstFailureAndLaterKeysWin)
{
    // std::map is walked in ascending key order, so the entries are met as 1, 2, 3. Both
    // expectations below depend on that order.
    const std::map<int, QString> source{{1, "a"}, {2, "b"}, {3, "c"}};
    // Sends all three entries to key 0. Each later one overwrites the one before, so "c" from key
    // 3 is what remains.
    const auto sameKey = mapPairs<int, QString>(source, [](int, const QString& v) {
        return std::optional<std::pair<int, QString>>({0, v});
    });
    ASSERT_TRUE(sameKey);
    EXPECT_EQ(sameKey->at(0), "c");
    // The conversion refuses key 2 after key 1 has already been converted. The whole result is
    // then empty, and the pair made for key 1 is not handed out.
    const auto failing = mapPairs<int, QString>(source, [](int k, const QString& v) {
        return k == 2 ? std::nullopt : std::optional<std::pair<int, QString>>({k, v});
    });
    EXPECT_FALSE(failing);
}

} // namespace
