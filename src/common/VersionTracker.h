// The launch history: whether this is the first launch ever, of this version
// or of this build, how often the application has been used and how many
// calendar days have passed since its first use. Every version and build
// that has ever run is kept in user defaults under "kVTVersionHistory".
// The three flags are fixed when the tracker is created.
#pragma once

#include "common/RatingPrompt.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class UserDefaults;
}

class VersionTracker {
public:
    // The application's tracker over the current services' user defaults,
    // with the version the program was built as.
    static VersionTracker& shared();
    static void resetShared();

    // The program's short version string and build number.
    static QString bundleVersion();
    static QString bundleBuild();

    // Reads the stored history; `clock` gives the current date and time (the
    // wall clock by default).
    VersionTracker(platform::UserDefaults& defaults, QString currentVersion, QString currentBuild,
                   std::function<QDateTime()> clock = {});

    // Records this launch; run once per scene connection.
    void track();

    const QString& currentVersion() const { return currentVersion_; }
    const QString& currentBuild() const { return currentBuild_; }

    // "kVTVersions" and "kVTBuilds", each in the order of first appearance.
    const QMap<QString, QStringList>& allVersions() const { return allVersions_; }
    QStringList versionHistory() const;
    QStringList buildHistory() const;
    bool isFirstLaunchEver() const { return isFirstLaunchEver_; }
    bool isFirstVersionLaunch() const { return isFirstVersionLaunch_; }
    bool isFirstBuildLaunch() const { return isFirstBuildLaunch_; }
    quint64 runCount() const { return runCount_; }
    quint64 dayCount() const { return dayCount_; }

    RatingPrompt& ratingPrompt() { return ratingPrompt_; }
    const RatingPrompt& ratingPrompt() const { return ratingPrompt_; }

private:
    QDateTime now() const;

    platform::UserDefaults& defaults_;
    QString currentVersion_;
    QString currentBuild_;
    std::function<QDateTime()> clock_;
    RatingPrompt ratingPrompt_;
    QMap<QString, QStringList> allVersions_;
    bool isFirstLaunchEver_ = false;
    bool isFirstVersionLaunch_ = false;
    bool isFirstBuildLaunch_ = false;
    quint64 runCount_ = 0;
    quint64 dayCount_ = 0;
};
