// The visible toast: a violet pill holding, in one row, an optional circular
// icon, the centred title with an optional subtitle, and an optional circular
// action button. Built once from a `Drop`; sized by its content. The insets
// of the row depend on which parts are present (`metricsFor`).
#pragma once

#include "widgets/feedback/toasts/Drop.h"

#include <QWidget>

class QLabel;
class QGraphicsOpacityEffect;
class RoundButton;
class RoundImageView;

class DropView : public QWidget {
    Q_OBJECT

public:
    // Vertical inset V, leading inset L, trailing inset R and the row spacing.
    struct Metrics {
        double vertical = 15;
        double leading = 50;
        double trailing = 50;
        double spacing = 15;
        bool operator==(const Metrics&) const = default;
    };
    // `actionButton` means an action that has an icon.
    static Metrics metricsFor(bool icon, bool subtitle, bool actionButton);

    explicit DropView(const Drop& drop, QWidget* parent = nullptr);
    ~DropView() override;

    const Drop drop;
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }
    RoundImageView* imageView() const { return imageView_; }
    RoundButton* button() const { return button_; }
    QWidget* labelsStackView() const { return labelsStackView_; }
    QWidget* stackView() const { return stackView_; }

    // Calls the drop's action handler when it has an action.
    void didTapButton();

    // The size the content asks for when at most `maxWidth` wide.
    QSize sizeForWidth(int maxWidth) const;
    QSize sizeHint() const override;

    // Where the view rests; the translation moves it vertically from there.
    void setRestGeometry(const QRect& rect);
    QRect restGeometry() const { return rest_; }
    void setTranslationY(double ty);
    double translationY() const { return translationY_; }
    void setAlpha(double alpha);
    double alpha() const { return alpha_; }
    // Corner radius of the pill: half the smaller side.
    double cornerRadius() const;

signals:
    // Position, size or alpha changed (the overlay follows it for hit testing and the shadow).
    void appearanceChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Parts;
    Parts parts(int maxWidth) const;
    void layoutContent();
    bool hasActionButton() const;
    bool tapsWholeView() const;

    QLabel* titleLabel_ = nullptr;
    QLabel* subtitleLabel_ = nullptr;
    RoundImageView* imageView_ = nullptr;
    RoundButton* button_ = nullptr;
    QWidget* labelsStackView_ = nullptr;
    QWidget* stackView_ = nullptr;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    QColor background_;
    QRect rest_;
    double translationY_ = 0.0;
    double alpha_ = 1.0;
    QPointF pressPos_;
    bool pressed_ = false;
};
