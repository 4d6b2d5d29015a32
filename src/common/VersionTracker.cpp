#include "common/VersionTracker.h"

#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"

#include <memory>

namespace {

const QString kHistoryKey = QStringLiteral("kVTVersionHistory");
const QString kVersionsKey = QStringLiteral("kVTVersions");
const QString kBuildsKey = QStringLiteral("kVTBuilds");

std::unique_ptr<VersionTracker>& sharedTracker()
{
    static std::unique_ptr<VersionTracker> tracker;
    return tracker;
}

} // namespace

VersionTracker& VersionTracker::shared()
{
    if (!sharedTracker())
        sharedTracker() = std::make_unique<VersionTracker>(platform::Services::current().defaults(),
                                                           bundleVersion(), bundleBuild());
    return *sharedTracker();
}

void VersionTracker::resetShared()
{
    sharedTracker().reset();
}

QString VersionTracker::bundleVersion()
{
#ifdef VISTALOOM_VERSION
    return QStringLiteral(VISTALOOM_VERSION);
#else
    return QString();
#endif
}

QString VersionTracker::bundleBuild()
{
    // A separate build number when the build sets one, else the version.
#if defined(VISTALOOM_BUILD)
    return QStringLiteral(VISTALOOM_BUILD);
#else
    return bundleVersion();
#endif
}

VersionTracker::VersionTracker(platform::UserDefaults& defaults, QString currentVersion, QString currentBuild,
                               std::function<QDateTime()> clock)
    : defaults_(defaults)
    , currentVersion_(std::move(currentVersion))
    , currentBuild_(std::move(currentBuild))
    , clock_(clock)
    , ratingPrompt_(defaults, clock)
{
    allVersions_.insert(kVersionsKey, {});
    allVersions_.insert(kBuildsKey, {});
    // A history of another shape counts as none. A history lacking one of the
    // two lists keeps the other and starts the missing one empty.
    if (const std::optional<platform::PlistDictionary> stored = defaults_.dictionaryIfPresent(kHistoryKey)) {
        QMap<QString, QStringList> lists;
        bool wellFormed = true;
        for (const auto& [key, value] : *stored) {
            const std::optional<QStringList> strings = value.toStringList();
            if (!strings) {
                wellFormed = false;
                break;
            }
            lists.insert(key, *strings);
        }
        if (wellFormed) {
            allVersions_[kVersionsKey] = lists.value(kVersionsKey);
            allVersions_[kBuildsKey] = lists.value(kBuildsKey);
        }
    }
    isFirstLaunchEver_ = versionHistory().isEmpty();
    isFirstVersionLaunch_ = !versionHistory().contains(currentVersion_);
    isFirstBuildLaunch_ = !buildHistory().contains(currentBuild_);
}

QStringList VersionTracker::versionHistory() const
{
    return allVersions_.value(kVersionsKey);
}

QStringList VersionTracker::buildHistory() const
{
    return allVersions_.value(kBuildsKey);
}

QDateTime VersionTracker::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

void VersionTracker::track()
{
    ratingPrompt_.configure(/*daysUntilPrompt=*/3, /*usesUntilPrompt=*/6, /*remindPeriodDays=*/3);
    ratingPrompt_.countUse();
    runCount_ = ratingPrompt_.useCount();

    if (isFirstVersionLaunch_ && !allVersions_[kVersionsKey].contains(currentVersion_))
        allVersions_[kVersionsKey].append(currentVersion_);
    if (isFirstBuildLaunch_ && !allVersions_[kBuildsKey].contains(currentBuild_))
        allVersions_[kBuildsKey].append(currentBuild_);
    platform::PlistDictionary history;
    history.insert(kVersionsKey, platform::PlistValue(versionHistory()));
    history.insert(kBuildsKey, platform::PlistValue(buildHistory()));
    defaults_.setDictionary(kHistoryKey, history);

    if (isFirstVersionLaunch_)
        runCount_ = 0;

    const QDateTime current = now();
    const QDateTime firstUse = ratingPrompt_.firstUseDate().value_or(current);
    // Day ordinals in local time; a clock set back before the first use
    // counts as day 0 rather than wrapping round.
    const qint64 days = firstUse.toLocalTime().date().daysTo(current.toLocalTime().date());
    dayCount_ = days > 0 ? quint64(days) : 0;
    platform::debugLog(QStringLiteral("DAYS SINCE INSTALL %1").arg(dayCount_));
}
