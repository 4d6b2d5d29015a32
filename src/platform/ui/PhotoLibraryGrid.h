// The photo library as a grid of square thumbnails, newest first: the
// program's photo picker, for pickers to embed. Its configuration says whether
// it shows pictures or videos and how many may be chosen. With a limit of one,
// a click on a thumbnail chooses it; otherwise clicks select and deselect (up
// to the limit, in the order clicked) and Add chooses the selection. Cancel
// chooses nothing. Either way `finishedPicking` tells once per choice, with a
// result per chosen item (see PhotoPickerResult). Tests answer the picker as
// the platform would with `finishPicking`. Main thread only.
#pragma once

#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/PhotoPickerResult.h"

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

    // Largest side of a thumbnail, in pixels.
    static constexpr int thumbnailSide = 160;

    const PhotoPickerConfiguration& configuration() const { return configuration_; }
    // Shows what the configuration asks for (rebuilding the grid) and clears the selection.
    void setConfiguration(const PhotoPickerConfiguration& configuration);

    // Reads the library's index again and rebuilds the grid.
    void reload();
    // Thumbnails still being read.
    int pendingThumbnails() const { return pendingThumbnails_; }
    // Columns of tiles now.
    int columns() const { return columns_; }

    // The assets shown, newest first.
    const QList<PhotoAsset>& assets() const { return assets_; }
    // The thumbnail button of asset `index`, or null.
    QToolButton* tileButton(int index) const;
    QPushButton* cancelButton() const { return cancel_; }
    // Chooses the selection; shown when more than one item may be chosen.
    QPushButton* addButton() const { return add_; }
    // Indexes of the selected assets, in the order they were selected.
    const QList<int>& selection() const { return selection_; }

    // Ends the choice with these results (empty for a cancel), as a pick in
    // the grid does.
    void finishPicking(const QList<PhotoPickerResult>& results);
    // The result that stands for an asset of the library.
    static PhotoPickerResult resultFor(const PhotoAsset& asset);

    // The full path of an asset's file.
    static QString pathOf(const PhotoAsset& asset);

signals:
    // The chosen items; empty for Cancel.
    void finishedPicking(const QList<platform::ui::PhotoPickerResult>& results);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutTiles();
    void tileClicked(int index);
    void updateSelectionMarks();
    void setThumbnail(int generation, int index, const QImage& square);

    QList<PhotoAsset> assets_;
    QList<QToolButton*> tiles_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* add_ = nullptr;
    PhotoPickerConfiguration configuration_;
    QList<int> selection_;
    int columns_ = 0;
    int generation_ = 0;
    int pendingThumbnails_ = 0;
};

} // namespace platform::ui
