/*
 * Draws a text button whose face is a child label, and shrinks and fades it briefly on a press.
 * Titles and the active or inactive look act on the caption, which restores its letter spacing
 * when its font changes. A press starts a tween that feeds a graphics effect, and a callback on
 * the dispatch clock stops that tween on time. The button's own painting is empty, so what is seen
 * comes from the caption, drawn through the effect.
 */
#include "widgets/controls/CategoryButton.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/FontSubstitution.h"
#include "widgets/feedback/helpers/AnimationCurve.h"
#include "widgets/feedback/helpers/DispatchTween.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>

namespace {

// Holds only until the first adjustSize(), which fits the caption to its text.
constexpr int kCaptionHeight = 12;

// Changes one role in a copy of the palette, so the label's other colours stay as they are.
void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// --- CategoryCaption ---------------------------------------------------------------

CategoryCaption::CategoryCaption(QWidget* parent) : QLabel(parent)
{
    // Lets a press on the caption reach the button beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside a button a label would take the button's background role and
    // draw in its button-text colour, not the colour the looks set.
    setForegroundRole(QPalette::WindowText);
}

void CategoryCaption::setKern(double kern)
{
    kern_ = kern;
    applyKern();
}

void CategoryCaption::setAdjustsFontSizeToFitWidth(bool on)
{
    // A repaint is enough: the scale is worked out while painting and the label's font stays
    // untouched.
    fitWidth_ = on;
    update();
}

double CategoryCaption::fontScale() const
{
    if (!fitWidth_ || text().isEmpty())
        return 1.0;
    const int advance = fontMetrics().horizontalAdvance(text());
    const int room = contentsRect().width();
    // The second test keeps a text without width away from the division below.
    if (advance <= room || advance <= 0)
        return 1.0;
    // A text 120 wide in a room of 90 gives 0.75.
    return double(room) / advance;
}

void CategoryCaption::applyKern()
{
    QFont f = font();
    // Ends the recursion: setFont() below raises a font change, changeEvent() calls this method
    // again, and the spacing then matches.
    if (f.letterSpacingType() == QFont::AbsoluteSpacing && f.letterSpacing() == kern_)
        return;
    f.setLetterSpacing(QFont::AbsoluteSpacing, kern_);
    setFont(f);
}

void CategoryCaption::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A font set from outside keeps the caption's letter spacing.
    if (event->type() == QEvent::FontChange)
        applyKern();
}

void CategoryCaption::paintEvent(QPaintEvent* event)
{
    const double scale = fontScale();
    if (scale >= 1.0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The smaller font lives for this paint only. Set on the label, it would change the width that
    // fontScale() measures.
    QFont f = font();
    // pixelSize() is -1 for a font sized in points, so the unit in use is the one scaled. At 0.75
    // a size of 10 becomes 7 whole pixels or 7.5 points, and neither goes below 1.
    if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(f.pixelSize() * scale)));
    else
        f.setPointSizeF(std::max(1.0, f.pointSizeF() * scale));
    painter.setFont(f);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), int(alignment()), text());
}

// --- CategoryButton ------------------------------------------------------------------

// Draws the button and its caption scaled about the centre and faded.
class CategoryButton::DipEffect : public QGraphicsEffect {
public:
    explicit DipEffect(QObject* parent) : QGraphicsEffect(parent) {}

    double scale = 1.0;
    double alpha = 1.0;

    void setLook(double newScale, double newAlpha)
    {
        scale = newScale;
        alpha = newAlpha;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        // At rest the source is drawn directly, without the detour through a pixmap.
        if (scale == 1.0 && alpha == 1.0) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF bounds = boundingRectFor(sourceBoundingRect(Qt::LogicalCoordinates));
        const QPointF centre = bounds.center();
        painter->save();
        // Multiplied, so an opacity already set on the painter still counts.
        painter->setOpacity(painter->opacity() * alpha);
        // Moving to the centre, scaling and moving back keeps the centre in place: at 0.96 a
        // button 100 wide draws in by 2 on each side.
        painter->translate(centre);
        painter->scale(scale, scale);
        painter->translate(-centre);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }
};

CategoryButton::CategoryButton(QWidget* parent, const QRect& frame)
    : QAbstractButton(parent)
    , BUTTON_NORMAL_COLOR(QColor::fromRgbF(1, 1, 1, 0.8))
    , BUTTON_TINT_COLOR(QColor::fromRgbF(1, 1, 1, 1))
    , FONT_NORMAL(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 10))
    , FONT_BOLD(platform::ui::fontNamed(QStringLiteral("Avenir-Black"), 10))
    , titleLabel2(new CategoryCaption(this))
    , effect_(new DipEffect(this))
    , tween_(new feedback_anim::DispatchTween(this))
{
    setGeometry(frame);
    // The widget now owns the effect and deletes it when another is set, which would leave
    // `effect_` dangling.
    setGraphicsEffect(effect_);
    setTextColour(titleLabel2, BUTTON_NORMAL_COLOR);
    titleLabel2->setFont(*FONT_NORMAL);
    titleLabel2->setGeometry(0, 0, frame.width(), kCaptionHeight);
    titleLabel2->setAlignment(Qt::AlignCenter);
    titleLabel2->setText(QStringLiteral(" "));
    titleLabel2->setAdjustsFontSizeToFitWidth(true);
    // Tied to the press and not the click, so the dip starts while the button is going down.
    connect(this, &QAbstractButton::pressed, this, &CategoryButton::dip);
}

// The order of the arguments tells this constructor from the private one that does the work.
CategoryButton::CategoryButton(const QRect& frame, QWidget* parent) : CategoryButton(parent, frame) {}

CategoryButton::CategoryButton(FromInterfaceFile, const QRect& frame, QWidget* parent, const QString& title)
    : CategoryButton(parent, frame)
{
    setText(title);
    // Where the platform draws a button title: its text's extent, centred.
    const QFontMetrics metrics(font());
    // Measured in the button's own font, not the caption's. A title 40 by 12 in a frame 100 by 30
    // puts the caption at (30, 9).
    const QSize extent(metrics.horizontalAdvance(title), metrics.height());
    titleLabel2->setGeometry(QRect(QPoint((frame.width() - extent.width()) / 2, (frame.height() - extent.height()) / 2),
                                   extent));
}

CategoryButton::~CategoryButton() = default;

void CategoryButton::setTitle(const QString& title)
{
    setText(QString());
    // Can come before setFont(), because the caption puts its spacing back after a font change.
    titleLabel2->setKern(1.0);
    titleLabel2->setFont(FONT_NORMAL.value_or(QFont(QFont().family(), 12)));
    setTextColour(titleLabel2, BUTTON_NORMAL_COLOR);
    titleLabel2->setText(title.toUpper());
    titleLabel2->adjustSize();
    // The button's own text is empty, so the title is given here for assistive tools, in its
    // original case.
    setAccessibleName(title);
    applyInactiveLook();
    show();
}

void CategoryButton::applyActiveLook() { applyLook(true); }

void CategoryButton::applyInactiveLook() { applyLook(false); }

void CategoryButton::applyLook(bool active)
{
    isActive = active;
    titleLabel2->setFont(*(active ? FONT_BOLD : FONT_NORMAL));
    setTextColour(titleLabel2, active ? BUTTON_TINT_COLOR : BUTTON_NORMAL_COLOR);
    // Has to follow the font change, since the two fonts can need different widths. The caption
    // keeps its top left corner.
    titleLabel2->adjustSize();
}

double CategoryButton::pressScale() const { return effect_->scale; }

double CategoryButton::pressAlpha() const { return effect_->alpha; }

bool CategoryButton::isDipping() const { return tween_->isRunning(); }

void CategoryButton::dip()
{
    // Starting from the look on screen lets a press during a dip go on from there without a jump.
    const double fromScale = effect_->scale;
    const double fromAlpha = effect_->alpha;
    tween_->start(
        dipDuration,
        [this, fromScale, fromAlpha](double fraction) {
            const double t = feedback_anim::ease(feedback_anim::Curve::easeInOut, fraction);
            // From rest, t = 0.5 gives a scale and an opacity of 0.98.
            effect_->setLook(feedback_anim::lerp(fromScale, dipScale, t), feedback_anim::lerp(fromAlpha, dipAlpha, t));
        },
        [this](bool) { effect_->setLook(1.0, 1.0); });
    // The frames run on a 60 Hz grid; the dip itself ends exactly on time.
    const unsigned generation = ++dipGeneration_;
    // The button may be deleted before the callback runs.
    QPointer<CategoryButton> self(this);
    // A newer press raises the number, so the callback of an earlier one cannot cut the newer dip
    // short.
    platform::Dispatch::mainAfter(dipDuration, [self, generation] {
        if (self && self->dipGeneration_ == generation)
            self->tween_->stop();
    });
}

// QAbstractButton leaves this method pure virtual, so an override has to exist even with nothing
// to draw.
void CategoryButton::paintEvent(QPaintEvent*)
{
    // The caption is the whole face of the button; the platform title stays empty.
}
