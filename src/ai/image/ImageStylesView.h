// The style picker: a scrolling grid of the remix styles (the catalogue
// without its first row, which stands for no style) under a header with the
// title and a close button. A click on a style makes it the shared
// `ModelManager::styleID`, where the Remix screen picks it up, and closes the
// picker 0.3 s later; the borders follow the shared value at once.
//
// The column count is fixed when the view is made: four on the tablet and
// desktop idioms, two on the phone. Closing runs `dismiss` at most once, so
// two quick clicks, or a click and the close button, never close a screen
// under the picker as well.
#pragma once

#include "catalogue/RemixStyleType.h"
#include "platform/ui/DeviceIdiom.h"

#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

class ImageStylesCell;
class QPushButton;
class QScrollArea;

class ImageStylesView : public QWidget {
public:
    explicit ImageStylesView(std::function<void()> dismiss, QWidget* parent = nullptr);

    const int columns;

    static int columnCount(platform::ui::DeviceIdiom idiom);
    // The rows the picker shows for a catalogue: all but the first, in order.
    static QList<RemixStyleType> shownStyles(const QList<RemixStyleType>& catalogue);

    // A single click on the style's cell.
    void pick(int styleID);
    // Closes the picker, once.
    void close();
    bool closeRequested() const { return closeRequested_; }

    const QList<ImageStylesCell*>& cells() const { return cells_; }
    QPushButton* closeButton() const { return closeButton_; }
    QScrollArea* scrollArea() const { return scrollArea_; }

    static constexpr double closeDelaySeconds = 0.3;
    // Room above the grid for the header.
    static constexpr int headerRoom = 60;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutGrid();
    void showChosen();

    std::function<void()> dismiss_;
    bool closeRequested_ = false;
    bool closeScheduled_ = false;
    QList<ImageStylesCell*> cells_;
    QScrollArea* scrollArea_ = nullptr;
    QWidget* grid_ = nullptr;
    QWidget* header_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};
