// The records the fake backend serves from the start, so the screens that
// read the public record database have something to show: three "News"
// records, 24 published "ImageGallery" pictures and one active "AdManager"
// ad. Everything is fixed (names, dates, prompts, pictures), so screenshots
// and tests see the same records on every run.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace fake_backend {

class FakeBackend;

namespace demo_records {

inline constexpr int galleryCount = 24;

// The prompts of the gallery records, newest record first.
QStringList galleryPrompts();
// The gallery record's shape: 0 wider than high, 1 higher than wide, 2 square.
int galleryAspectRatio(int index);
// The creation date of gallery record `index` (0 is the newest).
QDateTime galleryCreatedAt(int index);

struct News {
    QString description;
    QString url;
};
// Newest first.
QList<News> news();

// Adds every demo record to `backend`; false when one could not be added.
bool add(FakeBackend& backend);

} // namespace demo_records

} // namespace fake_backend
