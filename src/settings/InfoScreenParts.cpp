/*
 * Makes the widgets that several dark pages have in common and takes such a page away again. Each
 * factory parents its widget to `parent`, so Qt deletes it with the page, but leaves placing it in
 * a layout and connecting its signals to the caller. Page colours travel down through the palette,
 * whereas the buttons and the body text bring their own style sheets.
 */
#include "settings/InfoScreenParts.h"

#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"

#include <QLabel>
#include <QPushButton>

namespace InfoScreenParts {

void paintDark(QWidget* screen)
{
    // A child widget paints no background of its own by default, so without this the dark colour
    // set below would not show behind the page's contents.
    screen->setAutoFillBackground(true);
    QPalette p = screen->palette();
    p.setColor(QPalette::Window, QColor(0x0E, 0x0E, 0x10));
    p.setColor(QPalette::WindowText, QColor(0xF2, 0xF2, 0xF7));
    // Window and WindowText serve the page and its labels; Base and Text do the same for text
    // fields and item views placed on it.
    p.setColor(QPalette::Base, QColor(0x0E, 0x0E, 0x10));
    p.setColor(QPalette::Text, QColor(0xF2, 0xF2, 0xF7));
    screen->setPalette(p);
}

QPushButton* makeCloseButton(QWidget* parent)
{
    auto* button = new QPushButton(platform::ui::systemSymbol(QStringLiteral("xmark"), Qt::white), QString(), parent);
    button->setObjectName(QStringLiteral("closeButton"));
    // The cross says it; this says it to assistive technology and in a tip.
    button->setAccessibleName(QStringLiteral("Close"));
    button->setToolTip(QStringLiteral("Close"));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    // The radius of 20 is half the fixed 40 px side, which makes the button a circle; change the
    // two together.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 20px;"
                                         " background: rgba(255,255,255,0.10); }"
                                         "QPushButton:hover { background: rgba(255,255,255,0.18); }"));
    return button;
}

QPushButton* makeTextButton(const QString& title, const QString& objectName, bool primary, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    // Both styles below round their corners by 23 px, half of this height, so the ends are half
    // circles.
    button->setFixedHeight(46);
    button->setMinimumWidth(280);
    button->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Heavy"), 14));
    button->setStyleSheet(primary ? QStringLiteral("QPushButton { background: #F2F2F7; color: #0E0E10; border: none;"
                                                   " border-radius: 23px; padding: 0 28px; }"
                                                   "QPushButton:hover { background: #FFFFFF; }")
                                  : QStringLiteral("QPushButton { background: transparent; color: #F2F2F7;"
                                                   " border: 1px solid rgba(255,255,255,0.4); border-radius: 23px;"
                                                   " padding: 0 28px; }"
                                                   "QPushButton:hover { background: rgba(255,255,255,0.08); }"));
    return button;
}

QLabel* makeHeading(const QString& text, double pointSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Heavy"), pointSize));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QLabel* makeBody(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 15));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #AEAEB2;"));
    return label;
}

void dismissScreen(QWidget* screen, bool animated)
{
    // The presenter is asked first, so a presented screen leaves through it even if it is a window
    // too. `animated` counts only on that path.
    if (platform::ui::Presenter::isPresented(screen))
        platform::ui::Presenter::dismiss(screen, animated);
    else if (screen->isWindow())
        screen->close();
}

} // namespace InfoScreenParts
