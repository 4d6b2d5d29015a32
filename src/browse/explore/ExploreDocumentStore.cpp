/*
 * Copies a gallery page into observable rows and tells observers as the list grows. Requests pass
 * through the main queue, so a caller never sees the list change during its own call; `rebuild`
 * does the work synchronously. Rows are shared pointers, so a pager or the selection can hold on
 * to a row after the list has dropped it.
 */
#include "browse/explore/ExploreDocumentStore.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "settings/CloudManager.h"

#include <QPointer>

ExploreGalleryImage::ExploreGalleryImage() : id_(QUuid::createUuid()) {}

namespace {

template <typename T>
void assign(ExploreGalleryImage& row, T& field, const T& value)
{
    // Setting an equal value emits nothing, which spares observers needless updates.
    if (field == value)
        return;
    field = value;
    emit row.changed();
}

} // namespace

void ExploreGalleryImage::setI(int value) { assign(*this, i_, value); }
void ExploreGalleryImage::setID(const QString& value) { assign(*this, ID_, value); }
void ExploreGalleryImage::setCategoryID(int value) { assign(*this, categoryID_, value); }
void ExploreGalleryImage::setCategory(const QString& value) { assign(*this, category_, value); }
void ExploreGalleryImage::setIconPath(const QString& value) { assign(*this, iconPath_, value); }
void ExploreGalleryImage::setPrompt(const QString& value) { assign(*this, prompt_, value); }
void ExploreGalleryImage::setModel(const QString& value) { assign(*this, model_, value); }
void ExploreGalleryImage::setIconName(const QString& value) { assign(*this, iconName_, value); }
void ExploreGalleryImage::setIsSelected(bool value) { assign(*this, isSelected_, value); }
void ExploreGalleryImage::setAspectRatio(int value) { assign(*this, aspectRatio_, value); }

void ExploreGalleryImage::setIcon(const QImage& value)
{
    // Images compare by pixels; a new icon always counts as a change.
    icon_ = value;
    emit changed();
}

ExploreDocumentStore::ExploreDocumentStore() = default;
ExploreDocumentStore::~ExploreDocumentStore() = default;

void ExploreDocumentStore::setSelectedImage(ExploreGalleryRow row)
{
    // Compares pointers, not contents: a rebuilt row with the same picture still counts as a new
    // selection.
    if (selectedImage_ == row)
        return;
    selectedImage_ = std::move(row);
    emit selectedImageChanged();
}

void ExploreDocumentStore::reloadImages()
{
    // The store may be destroyed before the queued block runs; the guarded pointer is then null
    // and the block does nothing.
    QPointer<ExploreDocumentStore> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->rebuild(CloudManager::shared());
    });
}

void ExploreDocumentStore::refreshDocuments()
{
    QPointer<ExploreDocumentStore> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->reloadImages();
    });
}

QList<ExploreGalleryRow> ExploreDocumentStore::imagesInColumn(int column, int count) const
{
    QList<ExploreGalleryRow> rows;
    if (count < 1 || column < 0 || column >= count)
        return rows;
    // With 7 rows and 3 columns, column 0 gets positions 0, 3 and 6, and column 1 gets 1 and 4.
    for (qsizetype p = column; p < images_.size(); p += count)
        rows.append(images_.at(p));
    return rows;
}

void ExploreDocumentStore::rebuild(const CloudManager& cloud)
{
    images_.clear();
    emit imagesChanged();
    const QList<GalleryImage> page = cloud.galleryPage();
    for (qsizetype k = 0; k < page.size(); ++k) {
        const GalleryImage& record = page.at(k);
        auto row = std::make_shared<ExploreGalleryImage>();
        row->setI(int(k));
        row->setID(record.ID);
        row->setPrompt(record.prompt);
        row->setIcon(record.icon ? *record.icon
                                 : platform::Resources::shared().image(QStringLiteral("blankMask.png")));
        row->setIconName(record.iconName);
        row->setAspectRatio(record.aspectRatio);
        // Appended once its fields are set, so observers never meet a half-filled row. A page of 3
        // pictures emits `imagesChanged` 4 times, counting the emptying.
        images_.append(row);
        emit imagesChanged();
    }
    // Until this point the selection still holds the row from before the rebuild.
    setSelectedImage(images_.isEmpty() ? nullptr : images_.first());
}
