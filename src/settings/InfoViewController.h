// The info screen: a picture and a few words on the program, a "GETTING
// STARTED" button that opens the demo videos, buttons for the help page, the
// settings and a rating, a cross-promotion button, and close (also Escape).
//
// The cross-promotion button shows while there is something to promote: the
// ad of the ad manager when it may be shown (its screen then opens), else the
// configured cross-promotion link (opened outside). When an ad database is
// configured, the screen asks the shared ad manager to load the ad.
#pragma once

#include <QWidget>

class OnboardImageView;
class QPushButton;

class InfoViewController : public QWidget {
    Q_OBJECT
public:
    explicit InfoViewController(QWidget* parent = nullptr);
    ~InfoViewController() override;

    // The deployment setting holding the cross-promotion link (http or https).
    static constexpr const char* crossPromotionSetting = "cross_promotion_url";

    QPushButton* gettingStartedButton = nullptr;
    OnboardImageView* infoScreen = nullptr;
    QPushButton* helpButton = nullptr;
    QPushButton* settingsButton = nullptr;
    QPushButton* rateButton = nullptr;
    // Shown only while an ad may be shown or the cross-promotion setting
    // holds a web link.
    QPushButton* adButton = nullptr;
    QPushButton* closeButton = nullptr;

    void onGettingStarted();
    void onHelp();
    void onSettings();
    void onRate();
    void onAd();
    void onClose();
    void onEscape();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateAdButton();
};
