// The progress HUD: a transparent overlay laid over a screen's view, with a
// dark rounded bezel in its middle holding an indicator (spinner, progress
// view, custom view or nothing), a label, a details label and a button. It can
// wait a grace time before it shows, springs in and out, stays at least a
// minimum show time, and once hidden may remove itself, run a completion and
// tell its delegate. Every timer runs on the dispatch clock.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVariantAnimation;
class ProgressHUDBackgroundView;
class ProgressHUDRoundedButton;
class PDLProgressHUDDelegate;

namespace feedback_detail {
class DispatchTimer;
}

enum class HudMode : quint8 {
    indeterminate = 0,
    determinate = 1,
    determinateHorizontalBar = 2,
    annularDeterminate = 3,
    customView = 4,
    text = 5,
};

enum class HudAnimation : quint8 { fade = 0, zoom = 1, zoomOut = 2, zoomIn = 3 };

// What the HUD reads its progress from once per display frame while showing.
class HudProgressObject {
public:
    virtual ~HudProgressObject() = default;
    virtual double fractionCompleted() const = 0;
};

class PDLProgressHUD : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultPadding = 4;
    static constexpr double defaultLabelFontSize = 16;
    static constexpr double defaultDetailsLabelFontSize = 12;
    static constexpr double maximumOffset = 1000000;

    // Callers pass the bounds of the view they cover and add the HUD to it.
    explicit PDLProgressHUD(const QRect& frame, QWidget* parent = nullptr);
    ~PDLProgressHUD() override;

    // Requests to appear or disappear; both return at once.
    void show(bool animated);
    void hide(bool animated);
    // New label text; with an image, a 30 × 30 image view becomes the indicator.
    void showStatus(const QString& text, const QImage& image = {});
    void updateIndicators();

    float progress() const { return progress_; }
    void setProgress(float progress);
    std::shared_ptr<HudProgressObject> progressObject() const { return progressObject_; }
    void setProgressObject(std::shared_ptr<HudProgressObject> object);

    ProgressHUDBackgroundView* bezelView = nullptr;
    ProgressHUDBackgroundView* backgroundView = nullptr;
    QLabel* label = nullptr;
    QLabel* detailsLabel = nullptr;
    ProgressHUDRoundedButton* button = nullptr;
    QWidget* topSpacer = nullptr;
    QWidget* bottomSpacer = nullptr;

    QWidget* customView() const { return customView_; }
    void setCustomView(QWidget* view);
    HudMode mode() const { return mode_; }
    void setMode(HudMode mode);
    QColor contentColor() const { return contentColor_; }
    void setContentColor(const QColor& colour);
    QWidget* indicator() const { return indicator_; }

    bool removeFromSuperViewOnHide = false;
    HudAnimation animationType = HudAnimation::fade;
    // Read at the next layout.
    QPointF offset;
    double margin = 20;
    QSizeF minSize = QSizeF(130, 130);
    bool isSquare = false;
    bool isDefaultMotionEffectsEnabled = true;
    double minShowTime = 0;
    double graceTime = 0;
    std::function<void()> completionBlock;
    std::shared_ptr<PDLProgressHUDDelegate> delegate;
    std::optional<QColor> activityIndicatorColor; // not read by the HUD
    std::optional<bool> isUseAnimation;
    bool isFinished = true;
    std::optional<double> showStarted;

    // The HUD's own opacity (0 while hidden, 1 while shown) and the bezel's.
    double alpha() const { return alpha_; }
    double bezelAlpha() const;
    double backgroundAlpha() const;
    // The bezel's scale while it animates (1 at rest).
    double bezelScale() const;
    bool isGracePending() const;
    bool isMinShowPending() const;
    bool isAnimatingOut() const { return pendingCompletion_ != nullptr; }

    // The HUD added last among `view`'s direct children, or nullptr.
    static PDLProgressHUD* hudForView(QWidget* view);
    // A HUD over `view` that removes itself when hidden, with an optional text
    // and an optional 30 × 30 picture as custom view; shown at once.
    static PDLProgressHUD* present(QWidget* view, bool animated, const QString& text = {},
                                   const QImage& image = {});
    // Hides the topmost HUD of `view` and lets it remove itself; false when none.
    static bool dismiss(QWidget* view, bool animated);
    static void dismiss(QWidget* view);

    // The frame becomes the superview's bounds (run when the superview resizes).
    void statusBarOrientationDidChange();

    // Places the bezel and its stack (the constraint pass).
    void updateConstraints();
    // Gaps of 4 points between visible neighbours in the stack.
    void refreshPaddingConstraints();
    QList<double> paddingConstants() const { return paddings_; }
    // The views of the stack in order: top spacer, indicator, label, details
    // label, button, bottom spacer.
    QList<QWidget*> stackViews() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSubviews();
    void applyContentColor(const QColor& colour);
    void beginShowing(bool animated);
    void finishHiding(bool animated);
    void didFinishHiding();
    void animateBezel(bool animatingIn, HudAnimation type, std::function<void()> completion);
    void removeRunningAnimations();
    void setHudAlpha(double alpha);
    void setProgressDisplayLinkRunning(bool running);
    void updateProgressFromProgressObject();
    void watchSuperview();

    float progress_ = 0.0f;
    std::shared_ptr<HudProgressObject> progressObject_;
    QPointer<QWidget> customView_;
    HudMode mode_ = HudMode::indeterminate;
    QColor contentColor_ = Qt::white;
    QPointer<QWidget> indicator_;
    double alpha_ = 0;
    QList<double> paddings_;
    bool constraintsBuilt_ = false;
    QPointer<QWidget> superview_;

    std::unique_ptr<feedback_detail::DispatchTimer> graceTimer;
    std::unique_ptr<feedback_detail::DispatchTimer> minShowTimer;
    std::unique_ptr<feedback_detail::DispatchTimer> hideDelayTimer;
    std::unique_ptr<feedback_detail::DispatchTimer> progressObjectDisplayLink;
    std::unique_ptr<feedback_detail::DispatchTimer> animationTimer_;
    std::function<void()> pendingCompletion_;
    QVariantAnimation* bezelAnimation_ = nullptr;
};
