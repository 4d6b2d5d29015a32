#include "widgets/controls/TapActionCell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

TapActionCell::TapActionCell(CellStyle, const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), reuseIdentifier_(reuseIdentifier)
{
    setObjectName(QStringLiteral("TapActionCell"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 12);
    textLabel_ = new QLabel(this);
    textLabel_->setWordWrap(true);
    textLabel_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    textLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(textLabel_);
    setCursor(Qt::PointingHandCursor);
}

void TapActionCell::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    update();
    event->accept();
}

void TapActionCell::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    update();
    event->accept();
    if (tap)
        emit tapped();
}

void TapActionCell::paintEvent(QPaintEvent*)
{
    if (!pressed_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 30));
}
