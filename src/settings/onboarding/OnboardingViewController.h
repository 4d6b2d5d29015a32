// The three-page introduction: a picture, a big title and a line of text per
// page, "CONTINUE" and "SKIP" over them and "GET STARTED!" on the last page,
// which ends the screen, as the close button in the corner does at any page. The screen is its pager's data source and delegate;
// whoever shows it sets `onDone` to learn that the user finished.
#pragma once

#include "settings/onboarding/OnboardDataSource.h"
#include "settings/onboarding/OnboardDelegate.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QPushButton;

class OnboardingViewController : public QWidget, public OnboardDataSource, public OnboardDelegate {
    Q_OBJECT
public:
    explicit OnboardingViewController(QWidget* parent = nullptr);

    // Called once, after the screen was closed (from the last page or by its close button).
    std::function<void()> onDone;

    OnboardPager* onboardPager = nullptr;
    // Leaves the introduction at any page, as its last page does.
    QPushButton* closeButton = nullptr;
    const std::array<QColor, 3> colors{QColor::fromRgbF(0.1326085f, 0.1326085f, 0.1326085f, 1.0f),
                                       QColor::fromRgbF(0.1326085f, 0.1326085f, 0.1326085f, 1.0f),
                                       QColor::fromRgbF(0.1326085f, 0.1326085f, 0.1326085f, 1.0f)};
    const QStringList titleArray{QStringLiteral("WELCOME!"), QStringLiteral("REFLECT!"), QStringLiteral("MIRROR!")};
    const QStringList subTitleArray{QStringLiteral("Create beautiful art with watery reflections"),
                                    QStringLiteral("Easily set the horizon with one tap"),
                                    QStringLiteral("Includes more than just reflective water")};

    // The page picture of slot `index`: "onboarding<index>.jpg".
    static QString pictureName(int index);

    void handleSkip();
    void handleContinue(QPushButton* sender);

    // OnboardDataSource
    std::optional<QColor> pageBackgroundColor(OnboardPager& onboard, int index) override;
    int pageCount(OnboardPager& onboard) override;
    QWidget* backgroundView(OnboardPager& onboard) override;
    OnboardPage* page(OnboardPager& onboard, int index) override;
    OnboardOverlay* overlay(OnboardPager& onboard) override;
    void updateOverlay(OnboardPager& onboard, OnboardOverlay& overlay, double position) override;

    // OnboardDelegate: nothing to do on any of them.
    void didEndScrolling(OnboardPager&, int) override {}
    void didScroll(OnboardPager&, double) override {}
    void didTapPage(OnboardPager&, int) override {}

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void finish();
    bool finished_ = false;
};
