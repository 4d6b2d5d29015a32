// The pictures of the photo library as a grid of square thumbnails, newest
// first, for pickers to embed. Thumbnails are decoded reduced; a chosen
// picture is decoded within the photo limits. A click on a thumbnail chooses
// it, Cancel chooses nothing; either way `finished` tells once per choice.
// Main thread only.
#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace platform::ui {

class PhotoLibraryGrid : public QWidget {
    Q_OBJECT
public:
    explicit PhotoLibraryGrid(QWidget* parent = nullptr);

    // Largest side of a thumbnail and of a chosen picture, in pixels.
    static constexpr int thumbnailSide = 160;
    static constexpr int pictureMaximumSide = 8192;

    // Reads the library's index again and rebuilds the grid.
    void reload();

    // The pictures shown, newest first.
    const QList<PhotoAsset>& assets() const { return assets_; }
    // The thumbnail button of asset `index`, or null.
    QToolButton* tileButton(int index) const;
    QPushButton* cancelButton() const { return cancel_; }

    // The full path of an asset's file.
    static QString pathOf(const PhotoAsset& asset);
    // Decodes the chosen picture within the photo limits (any thread).
    static QImage decodePicture(const QString& path);

signals:
    // The path of the chosen picture's file, or none for Cancel.
    void finished(std::optional<QString> path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTiles();

    QList<PhotoAsset> assets_;
    QList<QToolButton*> tiles_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int columns_ = 0;
};

} // namespace platform::ui
