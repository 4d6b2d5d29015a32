// The ad screen: the ad's picture over the whole screen and a close button.
// Showing it counts as a display of the ad; a click on the picture counts as
// a click, opens the ad's link (web links only) and closes the screen.
#pragma once

#include <QWidget>

class AdManager;
class OnboardImageView;
class QPushButton;

class AdViewController : public QWidget {
    Q_OBJECT
public:
    // `adManager` must outlive the screen (the shared manager does).
    explicit AdViewController(AdManager& adManager, QWidget* parent = nullptr);

    OnboardImageView* promoImageView = nullptr;
    QPushButton* closeButton = nullptr;
    AdManager& adManager;

    void ClickEventOnImage();
    // Dismisses the screen without animation.
    void onClose();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
