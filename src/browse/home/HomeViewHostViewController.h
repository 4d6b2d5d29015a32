// The host of the home screen, the tab bar's first tab. This first form takes
// an image file dropped on it and hands the image to its delegate.
#pragma once

#include "ai/image/StandInScreen.h"

class KestruneDelegate;

class HomeViewHostViewController : public StandInScreen {
    Q_OBJECT
public:
    explicit HomeViewHostViewController(QWidget* parent = nullptr);
    KestruneDelegate* delegate = nullptr;

    // An image the user dropped or picked: back to the editor's menu state,
    // the image to the delegate, and the tab bar goes away.
    void imageChosen(const QImage& image);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
