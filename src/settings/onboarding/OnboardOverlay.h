// The controls laid over the onboarding pages: the page dots at the bottom,
// a bordered continue button above them and a skip button at the top.
//
// The overlay covers the whole pager but only its controls take the mouse: a
// point counts as inside only on a child that is shown, not fully transparent
// and enabled (`hitTest`). Every other press, move, release and wheel turn is
// handed to the widget below (`setUnderlay`), so the user swipes and taps the
// pages through the overlay.
#pragma once

#include "settings/onboarding/OnboardStyle.h"

#include <QPointer>
#include <QWidget>

class OnboardPageControl;
class QPushButton;

class OnboardOverlay : public QWidget {
    Q_OBJECT
public:
    explicit OnboardOverlay(QWidget* parent = nullptr);

    OnboardPageControl* pageControl = nullptr;
    QPushButton* continueButton = nullptr;  // "CONTINUE"
    QPushButton* skipButton = nullptr;      // "SKIP"

    // Titles of the continue and skip buttons and the current page dot:
    // white for `light`, black for `dark`.
    void setStyle(OnboardStyle style);
    void setNumberOfPages(int count);
    void setCurrentPage(int page);

    // The widget that receives the mouse where the overlay has no control.
    void setUnderlay(QWidget* underlay);
    QWidget* underlay() const { return underlay_; }

    // True when `point` (overlay coordinates) lies on a control that is
    // shown, has an alpha above 0 and accepts input.
    bool hitTest(const QPoint& point) const;

    // Sets the title colour (normal state) and font of both buttons.
    void setButtonTitles(const QColor& colour, const QFont& font);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    static bool takesInput(const QWidget* child);
    bool forward(QEvent* event, QWidget* from);
    void applyButtonLook();

    QPointer<QWidget> underlay_;
    QColor titleColour_{Qt::white};
};
