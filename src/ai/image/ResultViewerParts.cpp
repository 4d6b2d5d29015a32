/*
 * Builds and paints the widgets that the result viewers are composed of. The picture view computes
 * its target rectangle anew at each paint, so it needs no work on resize. The prompt bubble works
 * the other way: `refresh` breaks the prompt into lines whenever text, state or width changes,
 * stores them and fixes the height to match, and painting only draws the stored lines. Clicks and
 * the Copy command leave the bubble as signals, so its owner decides what they do. The header lays
 * out its buttons in a row and places its title by hand.
 */
#include "ai/image/ResultViewerParts.h"

#include "common/ImageHelpers.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/SystemSymbol.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextLayout>
#include <QToolButton>

#include <cmath>

namespace result_viewer {

namespace {

// Alpha 153 of 255 gives an opacity of 0.6.
const QColor symbolColour(255, 255, 255, 153);
constexpr int symbolSize = 22;

QToolButton* symbolButton(const QString& symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(platform::ui::systemSymbol(symbol, symbolColour));
    button->setIconSize(QSize(symbolSize, symbolSize));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// A null backdrop paints the widget solid black. Any other is stretched to the widget's full size
// without keeping its aspect.
void paintBackdrop(QWidget* widget, const QImage& backdrop)
{
    QPainter painter(widget);
    if (backdrop.isNull()) {
        painter.fillRect(widget->rect(), Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(widget->rect()), backdrop);
}

// Picture ----------------------------------------------------------------------------------

PictureView::PictureView(const QMargins& padding, QWidget* parent) : QWidget(parent), padding_(padding)
{
    setObjectName(QStringLiteral("resultPicture"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PictureView::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

// Only painting stops; the widget itself stays visible to its layout, so its neighbours don't
// move, and `pictureRect` still gives the picture's place.
void PictureView::setPictureHidden(bool hidden)
{
    hidden_ = hidden;
    update();
}

QRectF PictureView::pictureRect() const
{
    if (picture_.isNull())
        return {};
    // Padding larger than the view leaves an empty area, which is answered with an empty rectangle
    // and so with no drawing.
    const QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(padding_));
    if (area.isEmpty())
        return {};
    // The tighter side decides the scale. A 1000 x 500 picture in an 800 x 600 area becomes 800 x
    // 400 and, once centred, leaves 100 free above and below.
    QRectF target(QPointF(), QSizeF(picture_.size()).scaled(area.size(), Qt::KeepAspectRatio));
    target.moveCenter(area.center());
    return target;
}

void PictureView::paintEvent(QPaintEvent*)
{
    if (hidden_)
        return;
    const QRectF target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
}

// Prompt bubble ----------------------------------------------------------------------------

namespace {

// `text` broken into lines of at most `width` pixels; when it takes more than
// `limit` lines, the last one kept ends in an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int limit)
{
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where possible, but also inside a word that is wider than the line,
    // which would otherwise run out of the bubble.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<std::pair<int, int>> spans;
    layout.beginLayout();
    // Each line needs its width before the next is created, because the next starts where this one
    // ended. An invalid line means the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();

    QStringList lines;
    const QFontMetrics metrics(font);
    for (int i = 0; i < spans.size() && i < limit; ++i) {
        // With a limit of 1 and three spans, the first line is already the last kept one. It takes
        // all the remaining text, since its own span fits the width and would give `elidedText`
        // nothing to shorten.
        const bool lastKept = i == limit - 1 && spans.size() > limit;
        QString piece = lastKept ? text.mid(spans[i].first) : text.mid(spans[i].first, spans[i].second);
        // Separators left inside the remaining text become spaces, so the elided piece stays on
        // one line.
        piece.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines << (lastKept ? metrics.elidedText(piece.trimmed(), Qt::ElideRight, width) : piece.trimmed());
    }
    return lines;
}

} // namespace

PromptBubble::PromptBubble(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("promptBubble"));
    setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PromptBubble::setPrompt(const QString& prompt)
{
    prompt_ = prompt;
    // An empty prompt hides the bubble altogether, so that no empty box is drawn.
    setVisible(!prompt.isEmpty());
    refresh();
}

void PromptBubble::setExpanded(bool expanded)
{
    expanded_ = expanded;
    refresh();
}

// The bubble takes the width it is given; these only keep layouts from
// squeezing it to nothing.
QSize PromptBubble::sizeHint() const { return {480, height()}; }
// The height is the one `refresh` has fixed. The width is 2 * 16 + 40 = 72, which leaves 40 for
// text.
QSize PromptBubble::minimumSizeHint() const { return {2 * padding + 40, height()}; }

// Must run after any change to the prompt, the expanded state or the width, since painting and
// height both depend on the stored lines.
void PromptBubble::refresh()
{
    // At least 1, so that a bubble not yet given a width still lays out with a positive one.
    const int textWidth = std::max(1, width() - 2 * padding);
    // One line shows the whole prompt run together; more keep its line breaks.
    QString text = prompt_;
    // The text layout breaks at a line separator but not at a newline character, hence the
    // exchange.
    text.replace(QLatin1Char('\n'), expanded_ ? QChar(QChar::LineSeparator) : QChar(QLatin1Char(' ')));
    lines_ = prompt_.isEmpty() ? QStringList() : wrappedLines(text, font(), textWidth, lineLimit());
    const int lineSpacing = QFontMetrics(font()).lineSpacing();
    // Three lines with a spacing of 20 give 3 * 20 + 2 * 16 = 92. No lines count as one, so the
    // box never shrinks to its padding alone.
    setFixedHeight(int(std::max<qsizetype>(1, lines_.size())) * lineSpacing + 2 * padding);
    update();
}

void PromptBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Alpha 102 of 255 gives an opacity of 0.4.
    painter.setBrush(QColor(0, 0, 0, 102));
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
    painter.setPen(Qt::white);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // The y passed to `drawText` is the baseline, so the ascent is added. With a spacing of 20 and
    // an ascent of 15, the second line is drawn at 16 + 20 + 15 = 51.
    for (int i = 0; i < lines_.size(); ++i)
        painter.drawText(padding, padding + i * metrics.lineSpacing() + metrics.ascent(), lines_[i]);
}

// A release outside the bubble is no tap, so a press can be called off by dragging away.
void PromptBubble::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit tapped();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PromptBubble::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(platform::ui::systemSymbol(QStringLiteral("doc.on.doc"), Qt::white),
                   platform::ui::localizedString(QStringLiteral("Copy")), this, &PromptBubble::copyRequested);
    // `exec` returns once the menu has closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

// `refresh` fixes the height, which can cause another resize; the width check below keeps that
// from starting a further round.
void PromptBubble::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The lines follow the width; a new height does not change them.
    if (event->size().width() != event->oldSize().width())
        refresh();
}

// Action buttons ---------------------------------------------------------------------------

QPushButton* makeActionButton(const QString& title, const QString& symbol, double fontSize, QWidget* parent)
{
    auto* button = new QPushButton(platform::ui::systemSymbol(symbol, Qt::white),
                                   platform::ui::localizedString(title), parent);
    // The outline's radius of 20 is half the height of 40, which makes the ends full half circles.
    // A change of height needs a matching radius.
    button->setFixedSize(150, 40);
    button->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), fontSize));
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent;"
                                         " border: 1px solid rgba(128,128,128,153); border-radius: 20px; }"
                                         "QPushButton:hover { background: rgba(255,255,255,20); }"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Header -----------------------------------------------------------------------------------

ResultHeader::ResultHeader(const Paddings& paddings, QWidget* parent) : QWidget(parent), paddings_(paddings)
{
    setObjectName(QStringLiteral("resultHeader"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    title_ = new QLabel(platform::ui::localizedString(QStringLiteral("ORVINE ART")), this);
    title_->setObjectName(QStringLiteral("resultTitle"));
    title_->setFont(platform::ui::fontNamed(QStringLiteral("Nebula"), 13));
    title_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,102); background: transparent;"));
    title_->setAlignment(Qt::AlignCenter);
    // The title spans the header's whole width, so it must let clicks through.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);

    row_ = new QHBoxLayout(this);
    // The extra top padding is added to the band's own 8, so a top of 20 gives a margin of 28.
    row_->setContentsMargins(0, 8 + paddings.top, 0, 8);
    row_->setSpacing(0);
    share_ = symbolButton(QStringLiteral("square.and.arrow.up"), this);
    share_->setObjectName(QStringLiteral("resultShare"));
    close_ = symbolButton(QStringLiteral("xmark"), this);
    close_->setObjectName(QStringLiteral("resultClose"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setToolTip(close_->accessibleName());
    // The stretch takes up the free width and so pushes share and close to the right edge.
    row_->addStretch(1);
    row_->addWidget(share_);
    row_->addSpacing(paddings.shareTrailing);
    row_->addWidget(close_);
    row_->addSpacing(paddings.closeTrailing);
    // Keeps the title beneath the buttons it overlaps.
    title_->lower();
}

void ResultHeader::setLeadingControl(QWidget* control)
{
    control->setParent(this);
    row_->insertWidget(0, control);
    // Inserted at 0 after the control, so the spacing ends up before it: spacing, control,
    // stretch, then the buttons.
    row_->insertSpacing(0, paddings_.leading);
}

void ResultHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The title is a layer of its own, centred on the whole band.
    title_->setGeometry(0, 8, width(), std::max(0, height() - 16));
}

} // namespace result_viewer
