// Development view: all 21 loading animations in a three-column grid, each
// above its name.
#pragma once

#include <QScrollArea>

class LoadingShowcaseView : public QScrollArea {
public:
    explicit LoadingShowcaseView(QWidget* parent = nullptr);
};
