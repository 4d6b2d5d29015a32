/*
 * Fetches one ad record from a cloud database, keeps its texts, links and pictures, and decides
 * whether the ad may be shown now. A load starts an asynchronous query whose answer overwrites the
 * fields and then posts a notification; a failed or empty answer leaves them as they were. The
 * display decision combines those fields with the use count and with dates kept in the user
 * defaults. Callers have to log each display and click, since those stored dates are what spaces
 * the ads out.
 */
#include "settings/AdManager.h"

#include "common/VersionTracker.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/LogCategories.h"
#include "platform/net/CloudDatabaseClient.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/settings/Settings.h"
#include "platform/ui/DeviceIdiom.h"
#include "settings/AdManager2.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <climits>

namespace {

// The slot is created on first use and shared by sharedAdManager and resetShared.
std::unique_ptr<AdManager>& sharedSlot()
{
    static std::unique_ptr<AdManager> manager;
    return manager;
}

// Caps large values at INT_MAX instead of letting the conversion wrap. There is no lower bound
// here; the callers pass only values above 0.
int positiveInt(qint64 value) { return int(std::min<qint64>(value, INT_MAX)); }

const char* kindName(const platform::CloudError& error)
{
    switch (error.kind) {
    case platform::CloudError::Kind::notConfigured:
        return "notConfigured";
    case platform::CloudError::Kind::invalidName:
        return "invalidName";
    case platform::CloudError::Kind::unsuccessfulRequest:
        return "unsuccessfulRequest";
    case platform::CloudError::Kind::transport:
        return "transport";
    case platform::CloudError::Kind::badAnswer:
        break;
    }
    return "badAnswer";
}

} // namespace

AdManager& AdManager::sharedAdManager()
{
    std::unique_ptr<AdManager>& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<AdManager>();
    return *slot;
}

// Destroys the instance, which cancels its query. References obtained earlier become invalid, and
// the next sharedAdManager call builds a new one.
void AdManager::resetShared() { sharedSlot().reset(); }

// A null `defaults` or an empty function is accepted: the accessors below then fall back to the
// program's services, looked up at each call. Passing them in replaces the store, the time and the
// use count separately.
AdManager::AdManager(platform::UserDefaults* defaults, std::function<QDateTime()> clock,
                     std::function<quint64()> useCount)
    : defaults_(defaults), clock_(std::move(clock)), useCount_(std::move(useCount))
{
    // Both links start from the setting, so they have a value before a record arrives or when it
    // carries no link.
    URL = platform::Services::current().settings().value(QString::fromLatin1(linkSetting)).trimmed();
    promoURL = URL;
}

// The query's callback captures `this`, so it must not outlive the manager.
AdManager::~AdManager() { task_.cancel(); }

platform::UserDefaults& AdManager::defaults() const
{
    return defaults_ ? *defaults_ : platform::Services::current().defaults();
}

QDateTime AdManager::now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

quint64 AdManager::usesCount() const
{
    return useCount_ ? useCount_() : VersionTracker::shared().ratingPrompt().useCount();
}

// Used both for the list of fields requested and for reading the answer, so the picture asked for
// is the one looked up.
QString AdManager::pictureKey()
{
    return platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone ? QStringLiteral("image")
                                                                             : QStringLiteral("imageSquare");
}

QStringList AdManager::desiredKeys()
{
    return {QStringLiteral("active"),     QStringLiteral("name"),     QStringLiteral("URL"),
            QStringLiteral("frequency"),  QStringLiteral("minUseCount"), pictureKey(),
            QStringLiteral("promoImage"), QStringLiteral("promoURL"), QStringLiteral("promoText")};
}

void AdManager::load() { load(QString::fromLatin1(recordType)); }
void AdManager::load_Corvale() { load(QString::fromLatin1(corvaleRecordType)); }

bool AdManager::isLoading() const { return task_.isActive(); }

// Both public loads end here and fill the same fields, so a second load replaces a query still
// running.
void AdManager::load(const QString& type)
{
    task_.cancel();
    platform::Services& services = platform::Services::current();
    // The ad database is a service of its own: the records client is pointed
    // at it, and no token of the program's own records service goes there.
    auto settings = std::make_unique<platform::Settings>();
    settings->set(QStringLiteral("cloud_database_url"), services.settings().value(QString::fromLatin1(databaseSetting)));
    settings->set(QStringLiteral("cloud_database_token"), QString());
    auto database = std::make_unique<platform::CloudDatabaseClient>(services.http(), *settings);

    platform::CloudQuery query;
    query.recordType = type;
    query.equals = {{QStringLiteral("activeID"), QJsonValue(1)}};
    query.fields = desiredKeys();
    // The first record is the ad: one is asked for, and no more are kept.
    query.limit = 1;
    query.maxRecords = 1;
    task_ = database->queryAll(query, [this](const platform::CloudQueryResult& result) { onLoaded(result); });
    // The previous client goes only now: its query was cancelled above.
    database_ = std::move(database);
    // Replaced after the client, so the old client is destroyed before the settings it was built
    // from. Moving the pointers leaves the new settings object at the address the new client was
    // given.
    databaseSettings_ = std::move(settings);
}

QString AdManager::errorLine(const platform::CloudError& error)
{
    QString line = QStringLiteral("ERROR[CloudDatabase.%1:%2] ")
                       .arg(QString::fromLatin1(kindName(error)))
                       .arg(error.statusCode);
    // Appended rather than passed through arg(), so a percent sign in the description stays as it
    // is.
    line += error.localizedDescription();
    line += QStringLiteral(" - load:116");
    return line;
}

// A text, number or picture that is absent or unusable keeps its previous value, so fields of an
// earlier ad can remain beside new ones.
void AdManager::onLoaded(const platform::CloudQueryResult& result)
{
    if (!result.ok()) {
        qCWarning(lcSettings).noquote() << errorLine(*result.error);
        return;
    }
    const auto first = std::find_if(result.records.cbegin(), result.records.cend(),
                                    [](const platform::CloudRecord& r) { return !r.failed(); });
    if (first == result.records.cend())
        return;
    const platform::CloudRecord& record = *first;
    // Unlike the other fields this one is reset: a record without it makes the ad inactive.
    active = record.int64(QStringLiteral("active")).value_or(0) == 1;
    if (auto v = record.string(QStringLiteral("name")))
        name = *v;
    if (auto v = record.string(QStringLiteral("URL")))
        URL = *v;
    if (auto v = record.int64(QStringLiteral("frequency")); v && *v > 0)
        frequency = positiveInt(*v);
    if (auto v = record.int64(QStringLiteral("minUseCount")); v && *v > 0)
        minUseCount = positiveInt(*v);
    if (const QImage picture = record.asset(pictureKey()); !picture.isNull())
        image = picture;
    if (auto v = record.string(QStringLiteral("promoText")))
        promoText = *v;
    if (auto v = record.string(QStringLiteral("promoURL")))
        promoURL = *v;
    if (const QImage picture = record.asset(QStringLiteral("promoImage")); !picture.isNull())
        promoImage = picture;
    // The block captures nothing, so it does not depend on the manager still existing when it
    // runs.
    platform::Dispatch::main(
        [] { platform::NotificationCenter::shared().post(QString::fromLatin1(promoTextUpdated)); });
}

// Counts both ends: a whole-day difference of 0 gives 1, and 2 gives 3.
qint64 AdManager::daysBetween(const QDateTime& a, const QDateTime& b)
{
    return AdManager2::wholeDaysBetween(a, b, QTimeZone::systemTimeZone()) + 1;
}

// Drops everything but letters and digits, so "Photo Pro 2!" gives the prefix followed by
// "PhotoPro2". The key depends on the current name, so a click on one ad does not hold back an ad
// with a different name.
QString AdManager::clickedKey() const
{
    QString plain;
    for (const QChar c : name)
        if (c.isLetterOrNumber())
            plain.append(c);
    return QString::fromLatin1(clickedKeyPrefix) + plain;
}

// A logged click and a logged display are tested separately, and both waits must be over. With
// neither date stored, the ad may be shown at once.
bool AdManager::shouldDisplayAd() const
{
    if (image.isNull() || !active)
        return false;
    // The count must exceed the minimum: with 5, the sixth use is the first that qualifies. The
    // negative test comes first because the cast would turn a negative number into a huge one.
    if (minUseCount < 0 || quint64(minUseCount) >= usesCount())
        return false;
    const QDateTime current = now();
    // A stored date in the future counts as no days at all.
    auto elapsed = [&current](const QDateTime& stored) { return std::max<qint64>(daysBetween(stored, current), 1); };
    platform::UserDefaults& store = defaults();
    // A click waits one day longer than a display. With frequency 3, a click needs an elapsed
    // count of 4, a whole-day difference of 3; a display needs 3, a difference of 2.
    if (const std::optional<QDateTime> clicked = store.dateIfPresent(clickedKey()))
        if (elapsed(*clicked) < qint64(frequency) + 1)
            return false;
    if (const std::optional<QDateTime> shown = store.dateIfPresent(QString::fromLatin1(displayDateKey)))
        return elapsed(*shown) >= qint64(frequency);
    return true;
}

void AdManager::logAdDisplay()
{
    platform::UserDefaults& store = defaults();
    store.setDate(QString::fromLatin1(displayDateKey), now());
    store.synchronize();
}

// Stored under the key of the ad's current name, so call it before a load can change that name.
void AdManager::logAdClicked()
{
    platform::UserDefaults& store = defaults();
    store.setDate(clickedKey(), now());
    store.synchronize();
}

// The folder is looked up once and then kept, so a later change of the documents folder is not
// noticed.
QString AdManager::localRoot()
{
    if (localRoot_.isEmpty())
        localRoot_ = platform::Services::current().folders().documents();
    return localRoot_;
}

// Only the last path component is used: "a/b.png" gives b.png directly in the root folder, and
// "a/" gives an empty result. The file's existence is not checked.
QString AdManager::getDocURL(const QString& name)
{
    const QString plain = QFileInfo(name).fileName();
    if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String(".."))
        return {};
    return QDir(localRoot()).filePath(plain);
}
