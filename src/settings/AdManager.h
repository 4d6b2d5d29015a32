// Cross-promotion ads: one ad record read from a public cloud database,
// whether the ad may be shown now, and when it was last shown and clicked.
//
// The database is the public-records service at the deployment setting
// "ad_database_url" (the protocol of platform::CloudDatabaseClient); the
// default link of an ad is the setting "ad_link_url". A query asks for the
// records of one type whose "activeID" is 1, follows the answer's cursor to
// the end and takes the first record.
//
// User defaults: the date of the last display under "promoDisplayDate" and the
// date of the last click under "adClicked." followed by the letters and digits
// of the ad's name; neither can meet a key of the session or of the review
// schedule. Main thread only.
#pragma once

#include "platform/net/RemoteTask.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {
class CloudDatabaseClient;
struct CloudError;
struct CloudQueryResult;
class Settings;
class UserDefaults;
} // namespace platform

class AdManager {
public:
    static AdManager& sharedAdManager();
    static void resetShared();

    // `defaults`: the store to use (the services' store in force when null);
    // `clock`: the current date and time (the wall clock by default);
    // `useCount`: the uses of the program so far (the launch tracking's count by default).
    explicit AdManager(platform::UserDefaults* defaults = nullptr, std::function<QDateTime()> clock = {},
                       std::function<quint64()> useCount = {});
    ~AdManager();
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

    static constexpr const char* databaseSetting = "ad_database_url";
    static constexpr const char* linkSetting = "ad_link_url";
    static constexpr const char* recordType = "AdManager";
    static constexpr const char* corvaleRecordType = "AdManager_Corvale";
    // Posted (no object) once an ad record has been read.
    static constexpr const char* promoTextUpdated = "promoTextUpdated";
    static constexpr const char* displayDateKey = "promoDisplayDate";
    static constexpr const char* clickedKeyPrefix = "adClicked.";

    bool active = false;
    int appCount = 0;
    QString name = QStringLiteral("ad");
    QImage image;
    QString URL;  // the ad link setting until a record brings one
    int frequency = 3;   // days between displays
    int minUseCount = 5; // uses of the program needed first
    QImage promoImage;
    QString promoURL;
    QString promoText;

    // Reads the ad of record type "AdManager", "AdManager_Corvale" or `type`.
    void load();
    void load_Corvale();
    void load(const QString& type);
    bool isLoading() const;

    bool shouldDisplayAd() const;
    void logAdDisplay();
    void logAdClicked();
    // The calendar's whole days from `a` to `b`, plus 1.
    static qint64 daysBetween(const QDateTime& a, const QDateTime& b);

    // The user-defaults key of the ad's last click.
    QString clickedKey() const;
    // The fields a query asks for; the picture field depends on the idiom.
    static QStringList desiredKeys();
    static QString pictureKey();
    // The console line of a failed query.
    static QString errorLine(const platform::CloudError& error);

    // The Documents folder, and a file in it (`name` reduced to one plain
    // component; empty when nothing of it is left).
    QString localRoot();
    QString getDocURL(const QString& name);

private:
    void onLoaded(const platform::CloudQueryResult& result);
    platform::UserDefaults& defaults() const;
    QDateTime now() const;
    quint64 usesCount() const;

    platform::UserDefaults* defaults_;
    std::function<QDateTime()> clock_;
    std::function<quint64()> useCount_;
    std::unique_ptr<platform::Settings> databaseSettings_;
    std::unique_ptr<platform::CloudDatabaseClient> database_;
    platform::RemoteTask task_;
    QString localRoot_;
};
