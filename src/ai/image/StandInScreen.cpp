/*
 * Shows a 20-point white title at the top of a black screen; subclasses can put their own widgets
 * below it through the layout kept in `content`.
 */
#include "ai/image/StandInScreen.h"

#include <QLabel>
#include <QVBoxLayout>

StandInScreen::StandInScreen(const QString& title, QWidget* parent) : QWidget(parent)
{
    // A plain child widget paints its palette's Window colour only with this on.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    content = new QVBoxLayout(this);
    content->setContentsMargins(24, 24, 24, 24);
    auto* heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setPointSizeF(20);
    heading->setFont(font);
    content->addWidget(heading, 0, Qt::AlignHCenter | Qt::AlignTop);
}
