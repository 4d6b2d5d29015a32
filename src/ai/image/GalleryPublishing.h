// Publishing a finished picture with its prompt to the app's public gallery:
// one "ImageGallery" record in the public cloud database, holding the
// picture's shape, the prompt and a JPEG icon of the picture fitted into
// 1024 x 1024 points. Records are only ever written here; whatever reads them
// lies outside the program.
#pragma once

#include "platform/net/CloudDatabaseClient.h"
#include "platform/net/RemoteTask.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace gallery {

inline constexpr const char* recordType = "ImageGallery";
// The side of the square the icon is fitted into, in points.
inline constexpr double iconSide = 1024;

// The shape of a picture of `size` points: 0 wider than high, 1 higher than
// wide, 2 square.
int aspectRatio(const QSizeF& size);

struct Publication {
    // The record's own name, a UUID of its own (not the "ID" value).
    QString recordName;
    QString ID;
    QDateTime dateModified;
    QString prompt;
    int aspectRatio = 2;
    // The picture fitted into iconSide x iconSide points (smaller pictures grow).
    QImage icon;

    // Every field but the icon asset, keyed as the record keys them.
    QList<QPair<QString, platform::CloudValue>> fields() const;
};

// The publication of `image` with `prompt` at `now`, with new UUIDs; nothing
// when the picture cannot be fitted (a null or empty picture).
std::optional<Publication> makePublication(const QImage& image, const QString& prompt, const QDateTime& now);

// Saves the record: the icon goes through an asset file in the Documents
// folder, removed again once its bytes are read. Answers false, without
// calling `completion`, when no asset could be made (nothing is sent then).
// Otherwise `completion` runs once on the main thread with nothing on
// success or the error's description.
using PublishCompletion = std::function<void(const std::optional<QString>& error)>;
bool publish(platform::CloudDatabaseClient& database, const Publication& publication,
             PublishCompletion completion, platform::RemoteTask* task = nullptr);

} // namespace gallery
