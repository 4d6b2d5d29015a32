/*
 * Builds the shared pieces of a pager: flat symbol buttons, a centred row of two arrows and a
 * translucent prompt box. The functions keep no state. The widgets belong to the parent passed in,
 * while the layouts are made without one, so the caller must install them.
 */
#include "widgets/controls/PagerChrome.h"

#include "platform/ui/FontSubstitution.h"
#include "platform/ui/SystemSymbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace pager_chrome {

QToolButton* symbolButton(const QString& symbol, int size, const QColor& colour, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(platform::ui::systemSymbol(symbol, colour));
    button->setIconSize(QSize(size, size));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QHBoxLayout* arrowRow(QWidget* parent, QToolButton*& left, QToolButton*& right)
{
    auto* arrows = new QHBoxLayout;
    arrows->setContentsMargins(2, 2, 2, 2);
    arrows->setSpacing(30);
    // An alpha of 77 out of 255 leaves the white arrows about 30% opaque.
    left = symbolButton(QStringLiteral("arrowtriangle.left.circle"), 40, QColor(255, 255, 255, 77), parent);
    left->setObjectName(QStringLiteral("pagerLeft"));
    right = symbolButton(QStringLiteral("arrowtriangle.right.circle"), 40, QColor(255, 255, 255, 77), parent);
    right->setObjectName(QStringLiteral("pagerRight"));
    // Equal stretches at both ends keep the pair of arrows centred at any width.
    arrows->addStretch(1);
    arrows->addWidget(left);
    arrows->addWidget(right);
    arrows->addStretch(1);
    return arrows;
}

QLabel* promptBox(QWidget* parent, double fontSize, int padding, QHBoxLayout*& row)
{
    auto* box = new QLabel(parent);
    box->setObjectName(QStringLiteral("pagerPrompt"));
    box->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), fontSize));
    box->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0,0,0,102); border-radius: 14px;"
                                      " padding: %1px; }")
                           .arg(padding));
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps markup characters in a prompt from being read as rich text.
    box->setTextFormat(Qt::PlainText);
    row = new QHBoxLayout;
    // The padding counts twice: at 16, the box stands 16 in from the row's sides and has 16 of its
    // own inside.
    row->setContentsMargins(padding, 0, padding, 0);
    row->addWidget(box);
    return box;
}

} // namespace pager_chrome
