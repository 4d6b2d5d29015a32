// What the grading tests share: a recorder of what a panel model's flushes
// do, the session store as a later launch reads it, and a fake provider of
// automatic adjustments.
#pragma once

#include "app/KestruneManager.h"
#include "common/VersionTracker.h"
#include "editor/panels/PanelModel.h"
#include "model/ImagePropertyOperations.h"
#include "model/OEImageProperties.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

namespace grading_test {

// The shared stores a panel reaches (the session store and the version
// tracker it reads, the coordinator) made afresh over the test's services,
// and dropped again when the test ends: they keep references to the
// services they were made over.
class FreshSharedStores {
public:
    FreshSharedStores() { reset(); }
    ~FreshSharedStores() { reset(); }
    FreshSharedStores(const FreshSharedStores&) = delete;
    FreshSharedStores& operator=(const FreshSharedStores&) = delete;

private:
    static void reset()
    {
        SessionManager::resetShared();
        VersionTracker::resetShared();
        KestruneManager::resetShared();
    }
};

// Counts what the flushes of a model do; each effect can also pass the call
// on to the running program's effect.
struct FlushRecorder {
    QList<QPair<QString, float>> writes;
    QList<QList<double>> curves;
    int renders = 0;
    int saves = 0;
    // The order of the effects, one letter each: w(rite), c(urve), r(ender), s(ave).
    QString order;

    PanelModel::Effects effects(std::optional<PanelModel::Effects> passOn = std::nullopt)
    {
        PanelModel::Effects effects;
        effects.writeValue = [this, passOn](const QString& key, float value) {
            writes.append({key, value});
            order += u'w';
            if (passOn)
                passOn->writeValue(key, value);
        };
        effects.writeToneCurve = [this, passOn](const QList<double>& points) {
            curves.append(points);
            order += u'c';
            if (passOn)
                passOn->writeToneCurve(points);
        };
        effects.render = [this, passOn] {
            ++renders;
            order += u'r';
            if (passOn)
                passOn->render();
        };
        effects.saveSession = [this, passOn] {
            ++saves;
            order += u's';
            if (passOn)
                passOn->saveSession();
        };
        return effects;
    }
};

// The image properties a later launch finds in the last session; nothing
// when none are stored. The session must have a picture (the editor stores
// one with every photo).
inline std::optional<OEImageProperties> storedSessionProperties()
{
    platform::Services& services = platform::Services::current();
    VersionTracker earlier(services.defaults(), QStringLiteral("1.0"), QStringLiteral("1"));
    earlier.track();
    VersionTracker later(services.defaults(), QStringLiteral("1.0"), QStringLiteral("1"));
    later.track();
    SessionManager reader(services.defaults(), services.folders().documents(), later);
    reader.initSession();
    reader.loadSession();
    if (!reader.imageProperties)
        return std::nullopt;
    return *reader.imageProperties;
}

// Makes the shared session store hold a picture, so that a later launch reads it.
inline void storeSessionPicture()
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    SessionManager::shared().image = picture;
    SessionManager::shared().saveImage();
}

// Proposes a fixed list of filters and records the images it was asked about.
class FakeEnhancement : public AutoEnhancementProvider {
public:
    QList<AutoAdjustmentFilter> proposals;
    QList<QImage> asked;

    QList<AutoAdjustmentFilter> autoAdjustmentFilters(const QImage& image, bool, bool) override
    {
        asked << image;
        return proposals;
    }
};

} // namespace grading_test
