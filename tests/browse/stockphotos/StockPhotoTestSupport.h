// Shared pieces of the stock-photo tests: valid photo JSON to start cases
// from, and a fixture whose services point the picker's configuration at a
// loopback server and that waits with both the Qt loop and the virtual clock.
#pragma once

#include "browse/explore/stockphotos/UnsplashPhotoPickerConfiguration.h"
#include "platform/settings/Settings.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonObject>

namespace stock_test {

inline QJsonObject userJson(const QString& username = QStringLiteral("lowlight"))
{
    return {{"id", "u-" + username},
            {"username", username},
            {"first_name", "Jonas"},
            {"last_name", QJsonValue()},
            {"name", QJsonValue()},
            {"profile_image", QJsonObject{{"small", "https://img.example/p/s.jpg"}}},
            {"links", QJsonObject{{"self", "https://api.example/users/" + username}}},
            {"total_collections", 1},
            {"total_likes", 2},
            {"total_photos", 3}};
}

inline QJsonObject photoJson(const QString& id, int width = 4000, int height = 3000,
                             const QString& host = QStringLiteral("https://img.example"))
{
    return {{"id", id},
            {"width", width},
            {"height", height},
            {"color", "#2F5DA8"},
            {"likes", 7},
            {"user", userJson()},
            {"urls", QJsonObject{{"raw", host + "/" + id + ".jpg"},
                                 {"full", host + "/" + id + ".jpg?q=85"},
                                 {"regular", host + "/" + id + ".jpg?w=1080"}}},
            {"links", QJsonObject{{"self", host + "/photos/" + id},
                                  {"download_location", host + "/photos/" + id + "/download"}}}};
}

inline QJsonArray photosJson(int count, int firstIndex = 0)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(photoJson(QStringLiteral("p%1").arg(firstIndex + i)));
    return array;
}

class StockPhotoTest : public testing_support::ServicesTest {
protected:
    void SetUp() override { resetUnsplashConfiguration(); }
    void TearDown() override { resetUnsplashConfiguration(); }

    // Points the settings (and a fresh shared configuration) at `apiURL`.
    void configure(const QString& apiURL, const QString& accessKey = QStringLiteral("test-access-key"))
    {
        services().settings().set("stock_photo_api_url", apiURL);
        services().settings().set("stock_photo_access_key", accessKey);
        services().settings().set("stock_photo_secret_key", "test-secret-key");
        setUnsplashConfiguration(UnsplashPhotoPickerConfiguration());
    }

    // Runs the Qt loop and the virtual clock's due tasks until `done` holds.
    bool settle(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return testing_support::waitUntil(
            [&] {
                clock().runPending();
                return done();
            },
            timeoutMs);
    }
    // A few more turns, for things that must not happen.
    void drain()
    {
        settle([] { return false; }, 60);
        clock().runPending();
    }
};

} // namespace stock_test
