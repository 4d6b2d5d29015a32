// The frame the image-generation screens show until their own content is
// built: a dark screen with the screen's title.
#pragma once

#include <QWidget>

class QVBoxLayout;

class StandInScreen : public QWidget {
    Q_OBJECT
public:
    explicit StandInScreen(const QString& title, QWidget* parent = nullptr);

protected:
    QVBoxLayout* content = nullptr;
};
