// The activity HUD: a transparent layer over a whole host widget that draws,
// in its middle, a rounded dark box with an indicator (spinner, pie, ring,
// bar, a custom widget or nothing), a one-line label and a wrapping details
// label. It can dim the host, wait a grace time before showing, stay a
// minimum time once shown, fade or zoom, and run a task while it shows.
// Setting an observed property (mode, custom view, texts, fonts, colours,
// progress) updates the indicator and labels at once. Every delay runs on
// the dispatch clock.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class PDLRNActivityViewDelegate;
namespace platform {
class SerialQueue;
}
namespace feedback_anim {
class DispatchTween;
}

class PDLRNActivityView : public QWidget {
public:
    using Block = std::function<void()>;

    explicit PDLRNActivityView(const QRect& frame, QWidget* parent = nullptr);
    // Covers `view`'s bounds (zero without a view); not added to it.
    static PDLRNActivityView* initWithView(QWidget* view);
    ~PDLRNActivityView() override;

    // Class operations.
    static PDLRNActivityView* showHUDAddedTo(QWidget* view, bool animated);
    static PDLRNActivityView* HUDForView(QWidget* view);
    static QList<PDLRNActivityView*> allHUDsForView(QWidget* view);
    static bool hideHUDForView(QWidget* view, bool animated);
    static int hideAllHUDsForView(QWidget* view, bool animated);

    void setupDefaultValues();
    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double delay);
    // `method` stands for the selector bound to its target and object; it runs off the main thread.
    void showWhileExecuting(Block method, bool animated);
    void showAnimated(bool animated, Block block, platform::SerialQueue* queue = nullptr, Block completion = {});

    // Box geometry for given content sizes; pure, for the layout pass and tests.
    struct LayoutInput {
        QSizeF bounds;
        double margin = 20;
        double xOffset = 0;
        double yOffset = 0;
        QSizeF indicator;
        QSizeF label;  // one line, unclipped
        // Details size for a wrap width and a height limit; zero when there is no text.
        std::function<QSizeF(double maxWidth, double maxHeight)> details;
        bool square = false;
        QSizeF minSize;
    };
    struct LayoutResult {
        QRectF indicatorFrame;
        QRectF labelFrame;
        QRectF detailsFrame;
        QSizeF size;
    };
    static LayoutResult layout(const LayoutInput& input);
    // The rectangle the box is drawn in.
    QRectF boxRect() const;
    // Angle (radians) and whether width and height swap for a status-bar orientation value.
    static double orientationAngle(int orientation, bool* swapsSides = nullptr);

    // Observed properties.
    int mode() const { return mode_; }
    void setMode(int mode);
    QWidget* customView() const { return customView_; }
    void setCustomView(QWidget* view);
    QString labelText() const { return labelText_; }
    void setLabelText(const QString& text);
    QFont labelFont() const { return labelFont_; }
    void setLabelFont(const QFont& font);
    QColor labelColor() const { return labelColor_; }
    void setLabelColor(const QColor& color);
    QString detailsLabelText() const { return detailsLabelText_; }
    void setDetailsLabelText(const QString& text);
    QFont detailsLabelFont() const { return detailsLabelFont_; }
    void setDetailsLabelFont(const QFont& font);
    QColor detailsLabelColor() const { return detailsLabelColor_; }
    void setDetailsLabelColor(const QColor& color);
    float progress() const { return progress_; }
    void setProgress(float progress);

    // Plain properties.
    bool useAnimation = false;
    bool isFinished = false;
    QTransform rotationTransform;
    bool square = false;
    bool dimBackground = false;
    bool taskInProgress = false;
    bool removeFromSuperViewOnHide = false;
    int animationType = 0;
    float opacity = 0.8f;
    float xOffset = 0, yOffset = 0;
    float margin = 20;
    float graceTime = 0;
    float minShowTime = 0;
    float cornerRadius = 10;
    std::optional<QColor> color;
    std::optional<double> showStarted;
    Block completionBlock;
    QSizeF minSize;
    QSizeF size;

    // Held weakly: `lifetime` is the delegate's own object, if it has one.
    void setDelegate(PDLRNActivityViewDelegate* delegate, QObject* lifetime = nullptr);
    PDLRNActivityViewDelegate* delegate() const;

    QWidget* indicator() const { return indicator_; }
    QLabel* label() const { return label_; }
    QLabel* detailsLabel() const { return detailsLabel_; }
    double alpha() const { return alpha_; }
    bool isGraceTimerPending() const { return graceTimer_ != 0; }
    bool isMinShowTimerPending() const { return minShowTimer_ != 0; }
    // Voids every pending `hide(animated, delay)`.
    void cancelDelayedPerforms();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setupLabels();
    void updateIndicators();
    void observedChanged();
    void layoutSubviews();
    void handleGraceTimer();
    void handleMinShowTimer();
    void showUsingAnimation(bool animated);
    void hideUsingAnimation(bool animated);
    void done();
    void cleanUp();
    void setAlpha(double alpha);
    void setScale(double scale);
    void setTransformForCurrentOrientation(bool animated);

    int mode_ = 0;
    QPointer<QWidget> customView_;
    QString labelText_;
    QFont labelFont_;
    QColor labelColor_;
    QString detailsLabelText_;
    QFont detailsLabelFont_;
    QColor detailsLabelColor_;
    float progress_ = 0;

    PDLRNActivityViewDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateLifetime_;
    bool delegateHasLifetime_ = false;
    QPointer<QWidget> indicator_;
    QLabel* label_ = nullptr;
    QLabel* detailsLabel_ = nullptr;
    Block method_;
    double alpha_ = 0.0;
    double scale_ = 1.0;
    // Non-zero while a timer is pending; a timer only fires when its token still matches.
    unsigned graceTimer_ = 0;
    unsigned minShowTimer_ = 0;
    unsigned performGeneration_ = 0;
    unsigned tokenCounter_ = 0;
    feedback_anim::DispatchTween* tween_ = nullptr;
    class Effect;
    Effect* effect_ = nullptr;
};
