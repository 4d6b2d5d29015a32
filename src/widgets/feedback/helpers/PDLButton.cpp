// Push button with a highlight look.
#include "widgets/feedback/helpers/PDLButton.h"

#include "widgets/feedback/helpers/ViewHelpers.h"

PDLButton::PDLButton(QWidget* parent)
    : PDLButton(QString(), parent)
{
}

PDLButton::PDLButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    // White title while pressed.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Active, QPalette::BrightText, Qt::white);
    setPalette(palette);
    connect(this, &QAbstractButton::pressed, this, [this] { setHighlighted(true); });
    connect(this, &QAbstractButton::released, this, [this] { setHighlighted(false); });
}

void PDLButton::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    ViewHelpers::Layer* layer = ViewHelpers::layer(this);
    layer->setBorderColor(highlighted ? QColor(Qt::white) : QColor(Qt::black));
    // Layer opacity and view alpha are both 0.5 while highlighted on the
    // platform; one opacity of 0.5 shows the same.
    ViewHelpers::setAlpha(this, highlighted ? 0.5 : 1.0);
    update();
}
