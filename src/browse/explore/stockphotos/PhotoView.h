// One photo of the stock-photo grid: the picture (filling the view, cropped
// to it), its placeholder colour until the picture arrives, a dark gradient
// over the lower part and the photographer's name on it. The picture is a
// rendition no larger than the view in device pixels, loaded through the
// view's own downloader from the shared image cache; a cached one shows at
// once, a downloaded one fades in over 0.25 seconds.
#pragma once

#include "browse/explore/stockphotos/ImageDownloader.h"
#include "browse/explore/stockphotos/UnsplashPhoto.h"

#include <QImage>
#include <QWidget>

#include <memory>

class GradientView;
class QLabel;

class PhotoView : public QWidget {
    Q_OBJECT
public:
    static constexpr double fadeSeconds = 0.25;

    explicit PhotoView(QWidget* parent = nullptr);
    ~PhotoView() override;

    ImageDownloader& imageDownloader() { return *imageDownloader_; }
    GradientView* gradientView() const { return gradientView_; }
    QLabel* userNameLabel() const { return userNameLabel_; }

    bool showsUsername() const { return showsUsername_; }
    void setShowsUsername(bool shows);

    // Shows `photo`: name, placeholder colour, and starts its download.
    void configure(const UnsplashPhoto& photo, bool showsUsername);
    // Clears the name and picture and cancels the download.
    void prepareForReuse();

    // What the view shows now.
    const QImage& image() const { return image_; }
    QColor placeholderColor() const { return placeholder_; }
    // The opacity the picture is drawn with (below 1 while it fades in).
    double imageOpacity() const;
    // The URL of the last download asked for.
    const QUrl& requestedURL() const { return requestedURL_; }

    // The whole view's opacity (a selected cell dims its photo).
    void setContentAlpha(double alpha);
    double contentAlpha() const { return contentAlpha_; }

    // Device pixels per point used for the sized rendition.
    static double screenScale();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setImage(const QImage& image, bool fade);
    void styleLabel();
    void scheduleFadeFrame();

    std::unique_ptr<ImageDownloader> imageDownloader_;
    GradientView* gradientView_ = nullptr;
    QLabel* userNameLabel_ = nullptr;
    bool showsUsername_ = true;
    QImage image_;
    QColor placeholder_ = Qt::transparent;
    QUrl requestedURL_;
    double fadeStartedAt_ = -1;
    double contentAlpha_ = 1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
