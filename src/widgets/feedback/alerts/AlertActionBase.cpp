// Alert and share-dialog button rows.
#include "widgets/feedback/alerts/AlertActionBase.h"

#include <QPainter>

namespace {
constexpr int kLayoutMargin = 8; // the platform's default view layout margins
constexpr int kSeparatorInset = 8;

// The thin line at a row's top edge.
class SeparatorView : public QWidget {
public:
    using QWidget::QWidget;
    QColor colour = Qt::transparent;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (colour.alpha() == 0)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), colour);
    }
};
} // namespace

// The separator exists from construction but stays hidden until placeSeparator gives it a colour
// and height. The colour accessors cast it, so it must remain a SeparatorView.
AlertActionBase::AlertActionBase()
{
    separator = new SeparatorView(this);
    // Lets the child line pass mouse events through to the button beneath it.
    separator->setAttribute(Qt::WA_TransparentForMouseEvents);
    separator->hide();
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, for example in a text field.
    setFocusPolicy(Qt::NoFocus);
    // The button's own target comes first, so the closure runs before the
    // controller's dismissal connected later by addAction.
    connect(this, &QAbstractButton::clicked, this, &AlertActionBase::tapped);
}

void AlertActionBase::tapped()
{
    if (action)
        action();
}

void AlertActionBase::placeSeparator(const QColor& colour, double height)
{
    setSeparatorColor(colour);
    separatorHeight_ = height;
    separator->show();
    layoutSeparator();
}

QColor AlertActionBase::separatorColor() const { return static_cast<SeparatorView*>(separator)->colour; }

void AlertActionBase::setSeparatorColor(const QColor& colour)
{
    static_cast<SeparatorView*>(separator)->colour = colour;
    separator->update();
}

void AlertActionBase::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void AlertActionBase::setTitleColor(const QColor& colour)
{
    titleColor_ = colour;
    update();
}

QSize AlertActionBase::sizeHint() const { return QSize(200, 80); }

void AlertActionBase::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    layoutSeparator();
}

void AlertActionBase::layoutSeparator()
{
    // 8 points of margin plus 8 of inset leave 16 clear on each side: a 300-wide row gets a
    // 268-wide line. A row under 32 wide gets a width of zero rather than a negative one.
    const int inset = kLayoutMargin + kSeparatorInset;
    separator->setGeometry(inset, 0, qMax(0, width() - 2 * inset), qRound(separatorHeight_));
}

void AlertActionBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isDown())
        painter.setOpacity(0.5);

    int textLeft = titleLeft;
    if (!image_.isNull()) {
        const QRect box = rect().marginsRemoved(imageInsets);
        // Scales the picture until it touches the box in one direction: 40 x 20 in a 30 x 30 box
        // becomes 30 x 15, drawn at the box's left and 7.5 points down.
        QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(box.size()), Qt::KeepAspectRatio);
        if (!image_.size().isEmpty() && box.width() > 0 && box.height() > 0) {
            const QRectF target(box.left(), box.top() + (box.height() - fitted.height()) / 2.0,
                                fitted.width(), fitted.height());
            painter.save();
            // Multiplying keeps the half opacity of a pressed button; setting imageAlpha_ alone
            // would discard it.
            painter.setOpacity(painter.opacity() * imageAlpha_);
            painter.drawImage(target, image_);
            painter.restore();
            // Rows with a fixed left edge keep titleLeft, so their titles line up whatever the
            // picture's width.
            if (!alignContentLeft)
                textLeft = qRound(target.right()) + 12;
        }
    }

    if (text().isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(titleColor_);
    if (alignContentLeft || !image_.isNull()) {
        painter.drawText(QRect(textLeft, 0, width() - textLeft - 8, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    } else {
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}
