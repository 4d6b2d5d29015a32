// The button shape shared by the alert buttons (PDLAlertAction,
// QuellAlertAction) and the share dialog's rows (PDLShareAction): a
// full-width row with a title, an optional picture at its left and a thin
// separator line along its top edge. The subclasses give the fonts, colours
// and styles; the controller lays the rows out in its stack.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QMargins>

#include <functional>

class AlertActionBase : public QAbstractButton {
    Q_OBJECT
public:
    // Run when the button is tapped, before the controller dismisses itself.
    std::function<void()> action;
    // The line at the top edge, made with the button and owned by it.
    QWidget* separator = nullptr;

    // Runs `action` if there is one; the button's own target, connected first.
    void tapped();

    // The top line: light grey, `height` points high, 8 points inside the
    // button's 8-point layout margins.
    void placeSeparator(const QColor& colour, double height);
    double separatorHeight() const { return separatorHeight_; }
    QColor separatorColor() const;
    void setSeparatorColor(const QColor& colour);

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    double imageAlpha() const { return imageAlpha_; }
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& colour);

    QSize sizeHint() const override;

protected:
    AlertActionBase();

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Where the picture is drawn inside the button's rectangle.
    QMargins imageInsets;
    // Title drawn centred (alert buttons) or from a fixed left edge (share rows).
    bool alignContentLeft = false;
    int titleLeft = 0;
    double imageAlpha_ = 1.0;

private:
    void layoutSeparator();

    QImage image_;
    QColor titleColor_ = Qt::white;
    double separatorHeight_ = 0;
};
