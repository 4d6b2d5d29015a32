// Development view: one loading animation at every size and every speed,
// in a vertical scroll view.
#pragma once

#include "widgets/feedback/loading/LoadingIndicator.h"

#include <QScrollArea>

class LoadingPreviewView : public QScrollArea {
public:
    explicit LoadingPreviewView(LoadingIndicator::LoadingAnimation animation, QWidget* parent = nullptr);

    const LoadingIndicator::LoadingAnimation animation;
    const QList<LoadingIndicator::Size> sizes;
    const QList<LoadingIndicator::Speed> speeds;
};
