/*
 * Measures, places and paints the pill and its contents. One measuring routine serves both the
 * size reported to the owner and the placing of the children, so sizing and layout follow the same
 * rules. The resting rectangle and the vertical translation are stored apart and combined when the
 * view is placed, so either can change without losing the other. Moves and resizes reach listeners
 * through the event handlers, while an alpha change signals them directly.
 */
#include "widgets/feedback/toasts/DropView.h"

#include "common/ColorWithHexString.h"

#include "widgets/feedback/toasts/RoundButton.h"
#include "widgets/feedback/toasts/RoundImageView.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// The dark interface's label colours.
const QColor kLabelColor(255, 255, 255);
// Alpha 153 of 255 makes this 60% opaque, so the violet shows through the secondary text.
const QColor kSecondaryLabelColor(235, 235, 245, 153);

// The desktop has no "darker system colours" accessibility setting.
bool darkerSystemColorsEnabled() { return false; }

constexpr int kIconSide = 25;
constexpr int kButtonSide = 35;
constexpr int kSubheadlineSize = 15;

QFont subheadlineFont(bool bold)
{
    QFont font;
    // Sized in pixels, the unit of the row arithmetic below, rather than in points that vary with
    // the screen's resolution.
    font.setPixelSize(kSubheadlineSize);
    font.setBold(bold);
    return font;
}

// Height of `text` in `font` at `width`, limited to `lines` lines (0: no limit).
int textHeight(const QString& text, const QFont& font, int width, int lines)
{
    const QFontMetrics fm(font);
    // A single line never wraps, so its height does not depend on the width; with no width there
    // is nothing to wrap into.
    if (lines == 1 || width <= 0)
        return fm.height();
    int height = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignHCenter, text).height();
    // With 2 lines and a line spacing of 18, text that wraps to 54 is cut back to 36.
    if (lines > 0)
        height = std::min(height, lines * fm.lineSpacing());
    return std::max(height, fm.height());
}

} // namespace

// The result of one measuring pass. The subtitle height stays 0 when there is no subtitle.
struct DropView::Parts {
    Metrics metrics;
    int labelsWidth = 0;
    int titleHeight = 0;
    int subtitleHeight = 0;
    QSize size;
};

DropView::Metrics DropView::metricsFor(bool icon, bool subtitle, bool actionButton)
{
    // Icon, subtitle and button together give V 7.5, L 12.5, R 12.5 and spacing 20; a title alone
    // gives 15, 50, 50 and 15.
    Metrics m;
    if (!actionButton) {
        m.vertical = subtitle ? 7.5 : 15;
        m.leading = icon ? 12.5 : 50;
        m.trailing = icon ? 40 : 50;
    } else if (!subtitle) {
        m.vertical = 10;
        m.leading = icon ? 12.5 : 40;
        m.trailing = 10;
    } else {
        m.vertical = 7.5;
        m.leading = icon ? 12.5 : 40;
        m.trailing = 12.5;
    }
    m.spacing = icon && actionButton ? 20 : 15;
    return m;
}

DropView::DropView(const Drop& drop_, QWidget* parent)
    : QWidget(parent), drop(drop_), background_(colorWithHexString(QStringLiteral("7000FF")))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Black, no offset, radius 25, opacity 0.15: painted by the overlay beneath the toast.
    setProperty("dropShadow", true);
    stackView_ = new QWidget(this);
    imageView_ = new RoundImageView(stackView_);
    labelsStackView_ = new QWidget(stackView_);
    button_ = new RoundButton(stackView_);
    titleLabel_ = new QLabel(labelsStackView_);
    subtitleLabel_ = new QLabel(labelsStackView_);
    // Taps on the labels and the icon belong to the toast itself.
    for (QWidget* w : {static_cast<QWidget*>(stackView_), static_cast<QWidget*>(labelsStackView_),
                       static_cast<QWidget*>(titleLabel_), static_cast<QWidget*>(subtitleLabel_),
                       static_cast<QWidget*>(imageView_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);

    const QColor secondary = darkerSystemColorsEnabled() ? kLabelColor : kSecondaryLabelColor;
    auto styleLabel = [](QLabel* label, const QColor& color, bool bold) {
        label->setAlignment(Qt::AlignCenter);
        label->setFont(subheadlineFont(bold));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    };
    styleLabel(titleLabel_, kLabelColor, true);
    styleLabel(subtitleLabel_, secondary, false);
    imageView_->setTintColor(secondary);
    button_->contentInset = 7.5;
    connect(button_, &QAbstractButton::clicked, this, [this] { didTapButton(); });

    // Applying the drop.
    titleLabel_->setText(drop.title);
    // Any limit other than 1 wraps, including 0 for no limit; the measuring and the font fitting
    // below treat 1 as the same special case.
    titleLabel_->setWordWrap(drop.titleNumberOfLines != 1);
    subtitleLabel_->setText(drop.subtitle.value_or(QString()));
    subtitleLabel_->setWordWrap(drop.subtitleNumberOfLines != 1);
    subtitleLabel_->setVisible(drop.subtitle.has_value());
    imageView_->setImage(drop.icon.value_or(QImage()));
    imageView_->setVisible(drop.icon.has_value());
    if (drop.action && drop.action->icon)
        button_->setIcon(QIcon(QPixmap::fromImage(*drop.action->icon)));
    button_->setVisible(hasActionButton());
    if (tapsWholeView())
        setCursor(Qt::PointingHandCursor);

    // setGraphicsEffect hands the effect to the widget, which deletes it. It starts disabled,
    // matching the initial alpha of 1.
    opacity_ = new QGraphicsOpacityEffect(this);
    opacity_->setOpacity(1.0);
    opacity_->setEnabled(false);
    setGraphicsEffect(opacity_);
    // The size must be set before the layout, which measures against width(). The hint in turn
    // needs the label fonts assigned above.
    resize(sizeHint());
    layoutContent();
}

DropView::~DropView() = default;

// An action with an icon gets the button and one without makes the whole view the target, so at
// most one of these two tests is true.
bool DropView::hasActionButton() const { return drop.action && drop.action->icon.has_value(); }

bool DropView::tapsWholeView() const { return drop.action && !drop.action->icon.has_value(); }

void DropView::didTapButton()
{
    // The handler may be an empty function, and calling that would throw.
    if (drop.action && drop.action->handler)
        drop.action->handler();
}

// Adds up everything of fixed width, gives the labels what is left of maxWidth, then derives the
// heights from that width. A lone title 120 wide has 100 of insets and gets 121 for its label, so
// the toast is 221 wide; with maxWidth 200 the label gets 100.
DropView::Parts DropView::parts(int maxWidth) const
{
    Parts parts;
    const bool icon = drop.icon.has_value();
    const bool subtitle = drop.subtitle.has_value();
    const bool actionButton = hasActionButton();
    parts.metrics = metricsFor(icon, subtitle, actionButton);
    const Metrics& m = parts.metrics;
    // The label column is always there, so the row has one gap fewer than its items. With icon,
    // subtitle and button the fixed part is 12.5 + 12.5 + 25 + 35 + 2 * 20 = 125.
    const int items = 1 + (icon ? 1 : 0) + (actionButton ? 1 : 0);
    const double fixed = m.leading + m.trailing + (icon ? kIconSide : 0) + (actionButton ? kButtonSide : 0)
        + (items - 1) * m.spacing;
    const QFontMetrics titleFm(titleLabel_->font());
    const QFontMetrics subtitleFm(subtitleLabel_->font());
    int natural = titleFm.horizontalAdvance(drop.title);
    if (subtitle)
        natural = std::max(natural, subtitleFm.horizontalAdvance(*drop.subtitle));
    // Rounded down here and up in the final size, so the total stays within maxWidth: a fixed part
    // of 92.5 in 300 leaves 207, and 299.5 becomes 300. When the fixed part alone is wider than
    // maxWidth the labels get 0.
    const int available = std::max(0, int(std::floor(maxWidth - fixed)));
    parts.labelsWidth = std::min(natural + 1, available);
    parts.titleHeight = textHeight(drop.title, titleLabel_->font(), parts.labelsWidth, drop.titleNumberOfLines);
    if (subtitle)
        parts.subtitleHeight = textHeight(*drop.subtitle, subtitleLabel_->font(), parts.labelsWidth,
                                          drop.subtitleNumberOfLines);
    // The two lines overlap by one point.
    const int labelsHeight = parts.titleHeight + (subtitle ? parts.subtitleHeight - 1 : 0);
    // The tallest item sets the row height. A button beside a title 18 high gives 35, and with 10
    // above and below the toast is 55 high.
    int content = labelsHeight;
    if (icon)
        content = std::max(content, kIconSide);
    if (actionButton)
        content = std::max(content, kButtonSide);
    parts.size = QSize(int(std::ceil(fixed + parts.labelsWidth)), int(std::ceil(2 * m.vertical + content)));
    return parts;
}

QSize DropView::sizeForWidth(int maxWidth) const { return parts(maxWidth).size; }

// A limit this large leaves the labels their natural width.
QSize DropView::sizeHint() const { return parts(100000).size; }

// Runs from the constructor, from setRestGeometry and on each resize. It may move only the
// children: resizing the view itself from here would lead back in through resizeEvent.
void DropView::layoutContent()
{
    const Parts p = parts(width());
    const Metrics& m = p.metrics;
    stackView_->setGeometry(QRect(int(m.leading), int(m.vertical), std::max(0, width() - int(m.leading + m.trailing)),
                                  std::max(0, height() - int(2 * m.vertical))));
    const int rowHeight = stackView_->height();
    int x = 0;
    // Each call advances the shared x, so the order of the calls is the order on screen, and a
    // part that is not placed leaves no gap.
    auto place = [&](QWidget* w, int width, int height) {
        w->setGeometry(x, (rowHeight - height) / 2, width, height);
        x += width + int(m.spacing);
    };
    if (drop.icon)
        place(imageView_, kIconSide, kIconSide);
    const int labelsHeight = p.titleHeight + (drop.subtitle ? p.subtitleHeight - 1 : 0);
    // The labels take all the width that remains. In a toast 300 wide with only an icon, the stack
    // is 300 - 52 = 248 and the labels get 248 - 40 = 208.
    const int labelsWidth = std::max(0, stackView_->width() - (drop.icon ? kIconSide + int(m.spacing) : 0)
                                            - (hasActionButton() ? kButtonSide + int(m.spacing) : 0));
    place(labelsStackView_, labelsWidth, labelsHeight);
    if (hasActionButton())
        place(button_, kButtonSide, kButtonSide);

    // Single-line labels shrink their font to fit the width.
    auto fit = [labelsWidth](QLabel* label, bool bold, int lines) {
        // Starts again from the full size each time, so repeated layouts do not shrink the text
        // step by step.
        QFont font = subheadlineFont(bold);
        if (lines == 1) {
            const int natural = QFontMetrics(font).horizontalAdvance(label->text());
            // Text 150 wide in 100 goes from 15 to 10 pixels. The floor of 1 matters because Qt
            // rejects a pixel size of 0.
            if (natural > labelsWidth && natural > 0)
                font.setPixelSize(std::max(1, int(kSubheadlineSize * double(labelsWidth) / natural)));
        }
        label->setFont(font);
    };
    fit(titleLabel_, true, drop.titleNumberOfLines);
    titleLabel_->setGeometry(0, 0, labelsWidth, p.titleHeight);
    if (drop.subtitle) {
        fit(subtitleLabel_, false, drop.subtitleNumberOfLines);
        subtitleLabel_->setGeometry(0, p.titleHeight - 1, labelsWidth, p.subtitleHeight);
    }
}

void DropView::setRestGeometry(const QRect& rect)
{
    rest_ = rect;
    // Includes the current translation, so a layout during an animation does not snap the view to
    // its resting place: a rest at y 20 with translation -60 lands at -40.
    setGeometry(rect.translated(0, int(std::lround(translationY_))));
    // A hidden widget gets its resize event only when shown; the parts are placed now.
    layoutContent();
}

void DropView::setTranslationY(double ty)
{
    // Kept even while no resting place is set; the next setRestGeometry applies it.
    translationY_ = ty;
    if (rest_.isValid())
        move(rest_.topLeft() + QPoint(0, int(std::lround(ty))));
}

void DropView::setAlpha(double alpha)
{
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    opacity_->setOpacity(alpha_);
    // The shadow painter reads a disabled effect as full opacity, so switching it off at alpha 1
    // keeps the two in step. The signal comes last so that listeners see the new state.
    opacity_->setEnabled(alpha_ < 1.0);
    emit appearanceChanged();
}

double DropView::cornerRadius() const { return std::min(width(), height()) / 2.0; }

void DropView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background_);
    const double radius = cornerRadius();
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}

void DropView::resizeEvent(QResizeEvent*)
{
    layoutContent();
    emit appearanceChanged();
}

// setTranslationY emits nothing itself; its moves are reported from here.
void DropView::moveEvent(QMoveEvent*) { emit appearanceChanged(); }

void DropView::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    // Global coordinates, because the view itself can move under the pointer during a drag and
    // local ones would hide that movement.
    pressPos_ = event->globalPosition();
    event->accept();
}

// The distance is the horizontal plus the vertical travel: 6 across and 5 down make 11, which is
// no longer a tap.
void DropView::mouseReleaseEvent(QMouseEvent* event)
{
    // An action without an icon makes the whole toast a tap target; a drag is not a tap.
    const bool tap = pressed_ && (event->globalPosition() - pressPos_).manhattanLength() < 10;
    pressed_ = false;
    if (tap && tapsWholeView())
        didTapButton();
    event->accept();
}
