// The info screen: a picture and a few words on the program, a "GETTING
// STARTED" button that opens the demo videos, buttons for the settings and a
// rating, a cross-promotion link when one is configured, and close (also
// Escape).
#pragma once

#include <QWidget>

class OnboardImageView;
class QPushButton;

class InfoViewController : public QWidget {
    Q_OBJECT
public:
    explicit InfoViewController(QWidget* parent = nullptr);

    // The deployment setting holding the cross-promotion link (http or https).
    static constexpr const char* crossPromotionSetting = "cross_promotion_url";

    QPushButton* gettingStartedButton = nullptr;
    OnboardImageView* infoScreen = nullptr;
    QPushButton* settingsButton = nullptr;
    QPushButton* rateButton = nullptr;
    // Shown only while the cross-promotion setting holds a web link.
    QPushButton* adButton = nullptr;
    QPushButton* closeButton = nullptr;

    void onGettingStarted();
    void onSettings();
    void onRate();
    void onAd();
    void onClose();
    void onEscape();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
