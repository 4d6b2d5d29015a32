// The picture area of the prompt-to-image screen: the placeholder while a
// request runs (filling the area) and the result afterwards (fitted inside
// it), on a dark panel. It answers a click only once it takes touches, which
// the screen allows when a result is shown.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class KestruneControllerOutputView : public QWidget {
public:
    enum class ContentMode { aspectFill, aspectFit };

    explicit KestruneControllerOutputView(QWidget* parent = nullptr);

    void setImage(const QImage& image, ContentMode mode);
    const QImage& image() const { return image_; }
    ContentMode contentMode() const { return mode_; }

    // Whether a click reaches `tapped`; off until the first result.
    bool userInteractionEnabled = false;
    std::function<void()> tapped;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
    ContentMode mode_ = ContentMode::aspectFill;
};
