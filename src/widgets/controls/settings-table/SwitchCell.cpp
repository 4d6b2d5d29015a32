/*
 * Draws the switch and carries its flips to the cell's delegate. A user's flip goes through
 * `nextCheckState`, `valueChanged` and `didToggleSwitch`; a value coming from a row goes through
 * `setOn`, which stays silent. Configuring a reused cell is therefore not mistaken for a flip and
 * does not write back to the row.
 */
#include "widgets/controls/settings-table/SwitchCell.h"

#include "widgets/controls/settings-table/Row.h"

#include <QPainter>

SwitchControl::SwitchControl(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void SwitchControl::setOn(bool on)
{
    // `setChecked` would emit `toggled`; the blocker holds signals back until the method returns.
    const QSignalBlocker block(this);
    setChecked(on);
    update();
}

void SwitchControl::setOnTintColor(const QColor& color)
{
    onTintColor_ = color;
    update();
}

QSize SwitchControl::sizeHint() const { return QSize(51, 31); }

void SwitchControl::nextCheckState()
{
    // The base call flips the state first, so the signal carries the new value.
    QAbstractButton::nextCheckState();
    emit valueChanged(isChecked());
}

void SwitchControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the smoothed edge inside the widget: 51 by 31 gives a track of 50
    // by 30 with a radius of 15.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? onTintColor_ : QColor(120, 120, 128, 82));
    painter.drawRoundedRect(track, radius, radius);
    // A track height of 30 gives a knob of 26 with a gap of 2 around it; its left edge is at 2.5
    // when off and 22.5 when on.
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

SwitchCell::SwitchCell(CellStyle style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setObjectName(QStringLiteral("SwitchCell"));
    applyCellAppearance();
}

SwitchControl* SwitchCell::switchControl()
{
    if (!switchControl_) {
        switchControl_ = new SwitchControl(this);
        switchControl_->setOnTintColor(settingsAccentColor());
        connect(switchControl_, &SwitchControl::valueChanged, this,
                [this] { didToggleSwitch(switchControl_); });
    }
    return switchControl_;
}

SwitchCellDelegate* SwitchCell::delegate() const
{
    // Once a QObject delegate is destroyed, `delegate_` still holds the old address, and the
    // cleared guard shows it must not be used.
    if (delegateIsObject_ && !delegateObject_)
        return nullptr;
    return delegate_;
}

void SwitchCell::setDelegate(SwitchCellDelegate* delegate)
{
    delegate_ = delegate;
    // A delegate that is not a QObject cannot be tracked, so it has to outlive the cell or be
    // reset to null.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

void SwitchCell::configureWithRow(const Row& row)
{
    if (const auto* switchRow = dynamic_cast<const SwitchRowCompatible*>(&row))
        switchControl()->setOn(switchRow->switchValue());
    // The default set-up clears the accessory view beforehand, so the switch has to be put back at
    // each configuration.
    setAccessoryView(switchControl());
}

void SwitchCell::didToggleSwitch(SwitchControl* sender)
{
    if (SwitchCellDelegate* d = delegate())
        d->switchCellDidToggle(this, sender->isOn());
}

void SwitchCell::applyCellAppearance()
{
    textLabel()->setWordWrap(true);
    textLabel()->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Not every cell has a detail label.
    if (detailTextLabel())
        detailTextLabel()->setWordWrap(true);
}
