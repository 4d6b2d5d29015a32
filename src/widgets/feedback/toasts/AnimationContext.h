// The toast view on screen and the container it is placed in.
#pragma once

#include <QPointer>
#include <QWidget>

struct AnimationContext {
    QPointer<QWidget> view;
    QPointer<QWidget> container;
};
