/*
 * Dresses a table row as something to click: a hand cursor and a white, wrapping label that lets
 * the row's background show through.
 */
#include "widgets/controls/TapActionCell.h"

TapActionCell::TapActionCell(CellStyle, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(CellStyle::defaultStyle, reuseIdentifier, parent)
{
    setObjectName(QStringLiteral("TapActionCell"));
    textLabel()->setWordWrap(true);
    textLabel()->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    setCursor(Qt::PointingHandCursor);
}
