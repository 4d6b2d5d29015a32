// The modal card shared by PDLAlertController, QuellAlertController and
// PDLShareController: a full-screen backdrop over the presenting screen and a
// dark rounded card holding an optional header picture, a title, a description
// and a stack of buttons and text fields. The card's rows are sized by the
// constants below (the values a layout file would hold); the controller sets
// them as buttons and fields are added, and dismisses itself after a tap.
#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AlertActionBase;
class QLabel;
class QLineEdit;
class QVariantAnimation;

namespace feedback_detail {
class DispatchTimer;
}

// The card itself: a rounded rectangle with a fill, an optional border, and
// clipping of what it holds when asked.
class AlertCardView : public QWidget {
    Q_OBJECT
public:
    explicit AlertCardView(QWidget* parent = nullptr);

    double cornerRadius = 20;
    std::optional<QColor> backgroundColour;
    double borderWidth = 0;
    QColor borderColour = Qt::black;
    bool clipsToBounds = false;
    bool hasShadow() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class AlertControllerBase : public QWidget {
    Q_OBJECT
public:
    enum class StackAxis { horizontal, vertical };

    // What the three cards set in code differently.
    struct Look {
        double cornerRadius = 20;
        bool darkCardClipping = true;   // card white level 0.08 and clipping
        std::optional<QColor> backdropColour; // set in code; empty = the layout's own
        double textFieldFontSize = 16;
    };


    ~AlertControllerBase() override;

    // Views of the card (the outlets of its layout).
    QLabel* alertMaskBackground = nullptr;   // full-screen backdrop, takes the background tap
    AlertCardView* alertView = nullptr;      // the card
    QWidget* headerView = nullptr;
    QLabel* alertImage = nullptr;
    QLabel* alertTitle = nullptr;
    QLabel* alertDescription = nullptr;
    QWidget* alertActionStackView = nullptr;

    // Constants of the card's layout, in points. An empty optional keeps the
    // layout's own sizing: the description as tall as its text, the card as
    // tall as its rows.
    double alertViewWidthConstraint = 400;
    double headerViewHeightConstraint = 150;
    double alertTitleHeightConstraint = 32;
    std::optional<double> alertDescriptionHeightConstraint;
    std::optional<double> alertViewHeightConstraint;
    double alertStackViewHeightConstraint = 80;
    double paddingTop = 24;
    double paddingBottom = 0;
    double descriptionPaddingTop = 6;
    double stackPaddingTop = 20;

    const double ALERT_STACK_VIEW_HEIGHT = 80;

    // Present while a gravity dismissal runs.
    QVariantAnimation* animator = nullptr;
    QList<QLineEdit*> textFields;
    bool gravityDismissAnimation = false;
    bool dismissWithBackgroudTouch = false;
    std::optional<QPointF> tempFrameOrigin;
    bool keyboardHasBeenShown = false;

    // Creates a text field, hands it to `configuration`, then appends it to
    // the stack and to `textFields`.
    QLineEdit* addTextField(const std::function<void(QLineEdit*)>& configuration = {});

    // Covers `host` with the backdrop and the centred card; cross-dissolves in
    // when animated. The controller deletes itself once dismissed.
    void present(QWidget* host, bool animated);
    // Dismisses at once or after the cross-dissolve (0.3 s on the dispatch clock).
    void dismiss(bool animated);
    bool isPresented() const { return presented_; }
    bool isBeingDismissed() const { return dismissing_; }

    // Target of the backdrop's tap.
    virtual void dismissAlertControllerFromBackgroundTap();
    // Lets the card fall when `gravityDismissAnimation` is set.
    void animateDismissWithGravity();
    // Shadow under the card: offset 0, radius 8, opacity 0.3; stops clipping.
    void setShadowAlertView();
    // Raises the card above a keyboard whose end frame is given (none leaves it).
    void keyboardWillShow(const std::optional<QRectF>& keyboardEndFrame);
    void keyboardWillHide();
    bool textFieldShouldReturn(QLineEdit* textField);
    bool prefersStatusBarHidden() const { return true; }

    // Items of the stack in the order added, and its direction.
    const QList<QWidget*>& arrangedSubviews() const { return arranged_; }
    StackAxis stackAxis() const { return axis_; }
    // The card's frame in the controller's coordinates after the last layout.
    QRectF cardFrame() const { return cardFrame_; }
    // Height the card takes at the current constants.
    double cardHeight() const;

    // Places every view from the constants (also run on each resize).
    void relayout();

protected:
    AlertControllerBase(const QString& title, const QString& description, const QImage& image,
                        double cardWidth, const Look& look);

    // Appends a button to the stack and ties it to the dismissal.
    void addActionToStack(AlertActionBase* action);
    // What a tap on a button does after its own closure.
    virtual void dismissAlertController(AlertActionBase* sender);

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setStackHeightForItems(bool allowRow);
    void finishDismissal();
    void setOpacity(double opacity);

    QList<QWidget*> arranged_;
    StackAxis axis_ = StackAxis::horizontal;
    QRectF cardFrame_;
    std::optional<double> cardYOverride_;
    bool presented_ = false;
    bool dismissing_ = false;
    double fallOffset_ = 0;
    QPointer<QWidget> host_;
    std::unique_ptr<feedback_detail::DispatchTimer> transition_;
    QVariantAnimation* fade_ = nullptr;
    double textFieldFontSize_ = 16;
};
