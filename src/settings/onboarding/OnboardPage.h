// One page of the onboarding pager: a picture over a big title and a line of
// text, all centred. The pager sets the page's alpha while the user swipes.
#pragma once

#include <QWidget>

class OnboardImageView;
class QGraphicsOpacityEffect;
class QLabel;

class OnboardPage : public QWidget {
    Q_OBJECT
public:
    explicit OnboardPage(QWidget* parent = nullptr);

    QLabel* title = nullptr;     // "Title" until set
    QLabel* subTitle = nullptr;  // "Sub Title" until set
    OnboardImageView* imageView = nullptr;

    // 1 is opaque; 0 or below is invisible.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double alpha_ = 1.0;
    QGraphicsOpacityEffect* fade_ = nullptr;
};
