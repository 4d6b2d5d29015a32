// The explore screen's gallery: the cloud manager's gallery page as an
// ordered, numbered list of observable rows, and the row the full-screen
// pager opens with. Each explore screen owns one store; the store never
// fetches anything itself and writes nothing back.
//
// Both entry points defer their work to the main queue: `reloadImages`
// rebuilds on the next turn, `refreshDocuments` (the handler of
// "IMAGE_GALLERY_UPDATED") one turn later. Every rebuild makes new rows with
// new ids. Main thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>

class CloudManager;

// One gallery row. A change to any field emits `changed`. Rows are
// identified by `id`, drawn when the row is made: two rows are the same row
// exactly when their ids are equal.
class ExploreGalleryImage : public QObject {
    Q_OBJECT
public:
    ExploreGalleryImage();

    int i() const { return i_; }
    const QString& ID() const { return ID_; }
    int categoryID() const { return categoryID_; }
    const QString& category() const { return category_; }
    const QString& iconPath() const { return iconPath_; }
    const QString& prompt() const { return prompt_; }
    const QString& model() const { return model_; }
    const QString& iconName() const { return iconName_; }
    const QImage& icon() const { return icon_; }
    bool isSelected() const { return isSelected_; }
    int aspectRatio() const { return aspectRatio_; }
    const QUuid& id() const { return id_; }

    void setI(int value);
    void setID(const QString& value);
    void setCategoryID(int value);
    void setCategory(const QString& value);
    void setIconPath(const QString& value);
    void setPrompt(const QString& value);
    void setModel(const QString& value);
    void setIconName(const QString& value);
    void setIcon(const QImage& value);
    void setIsSelected(bool value);
    void setAspectRatio(int value);

    bool sameRow(const ExploreGalleryImage& other) const { return id_ == other.id_; }

signals:
    void changed();

private:
    int i_ = 0;
    QString ID_ = QStringLiteral("0");
    int categoryID_ = 0;
    QString category_;
    QString iconPath_;
    QString prompt_;
    QString model_;
    QString iconName_;
    QImage icon_;
    bool isSelected_ = false;
    int aspectRatio_ = 0;
    QUuid id_;
};

using ExploreGalleryRow = std::shared_ptr<ExploreGalleryImage>;

class ExploreDocumentStore : public QObject {
    Q_OBJECT
public:
    ExploreDocumentStore();
    ~ExploreDocumentStore() override;

    // The rows in gallery-page order; the row at position k has `i` k.
    const QList<ExploreGalleryRow>& images() const { return images_; }
    // The row the pager opens with; null when none.
    const ExploreGalleryRow& selectedImage() const { return selectedImage_; }
    void setSelectedImage(ExploreGalleryRow row);

    // Schedules one rebuild from the shared cloud manager's gallery page on
    // the main queue and returns.
    void reloadImages();
    // Schedules `reloadImages` on the main queue (the gallery-updated handler).
    void refreshDocuments();

    // The rows at positions column, column + count, column + 2·count, … in
    // list order; empty for a count below 1 or a column outside 0…count-1.
    QList<ExploreGalleryRow> imagesInColumn(int column, int count) const;

    // The rebuild itself, from `cloud`'s gallery page: the list is emptied
    // (observers see the empty list), one row per picture is appended with
    // its position, ID, prompt, icon ("blankMask.png" when the picture has
    // none), icon name and aspect ratio, and the first row (or none) is
    // selected.
    void rebuild(const CloudManager& cloud);

signals:
    // The list was emptied or a row was appended.
    void imagesChanged();
    void selectedImageChanged();

private:
    QList<ExploreGalleryRow> images_;
    ExploreGalleryRow selectedImage_;
};
