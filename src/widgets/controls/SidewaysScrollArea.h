// A strip that scrolls only sideways: a vertical wheel turn moves it too,
// since it has nothing to scroll vertically. At either end the turn goes on
// to what holds the strip, so a page around it still scrolls.
#pragma once

#include <QScrollArea>

class SidewaysScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
