// The pieces the full-window result viewers share: the blurred, darkened
// backdrop made from the picture, the aspect-fitted picture (zoomable in its
// viewer), the prompt bubble (a click switches between 20 lines and one, a
// right click offers "Copy"), the outlined action buttons, and the black
// header band with the share and close symbols under the "ORVINE ART" title.
#pragma once

#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace result_viewer {

// Paints `backdrop` stretched over `widget` (nothing for a null image).
void paintBackdrop(QWidget* widget, const QImage& backdrop);

// The picture, aspect-fitted inside its margins, or nothing while hidden.
class PictureView : public QWidget {
public:
    PictureView(const QMargins& padding, QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // Opacity 0 while hidden; the space stays taken.
    void setPictureHidden(bool hidden);
    bool isPictureHidden() const { return hidden_; }
    // Where the picture is drawn, in this view's coordinates (empty when none).
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins padding_;
    QImage picture_;
    bool hidden_ = false;
};

// The prompt in "Avenir-Light" 16, white on black at 0.4 in a box rounded by
// 14 with 16 points of padding. Its height follows the lines it shows for its
// width: as many as the prompt takes, up to 20, while expanded, and one line
// otherwise; a prompt cut short ends in an ellipsis. Emits `tapped` on a left
// click and `copyRequested` from its context menu.
class PromptBubble : public QWidget {
    Q_OBJECT
public:
    explicit PromptBubble(QWidget* parent = nullptr);

    void setPrompt(const QString& prompt);
    const QString& prompt() const { return prompt_; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    int lineLimit() const { return expanded_ ? 20 : 1; }
    // The lines drawn now, at the current width.
    const QStringList& shownLines() const { return lines_; }

    static constexpr int padding = 16;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tapped();
    void copyRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QString prompt_;
    bool expanded_ = true;
    QStringList lines_;
};

// An outlined action button: title and symbol in a 150 × 40 frame, grey
// rounded outline of radius 20; the title in "Avenir-Light" at `fontSize`.
QPushButton* makeActionButton(const QString& title, const QString& symbol, double fontSize, QWidget* parent);

// The header band: an optional leading control, then (right-aligned) the
// share and close symbols, all white at 0.6 and 22 points; the title centred
// in "Nebula" 13 at 0.4 opacity; black, vertical padding 8.
class ResultHeader : public QWidget {
public:
    struct Paddings {
        int top = 0;            // above the row
        int leading = 0;        // before the leading control
        int shareTrailing = 0;  // after the share symbol
        int closeTrailing = 0;  // after the close symbol
    };
    ResultHeader(const Paddings& paddings, QWidget* parent = nullptr);

    // Places `control` first in the row (the before/after toggle).
    void setLeadingControl(QWidget* control);

    QToolButton* shareButton() const { return share_; }
    QToolButton* closeButton() const { return close_; }
    QLabel* titleLabel() const { return title_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Paddings paddings_;
    QHBoxLayout* row_;
    QToolButton* share_;
    QToolButton* close_;
    QLabel* title_;
};

} // namespace result_viewer
