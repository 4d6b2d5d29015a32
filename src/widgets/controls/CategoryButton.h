// The tab-like text button of the editor's category rows: an upper-case,
// letter-spaced caption of its own that turns bold and brighter for the active
// category, and a short dip when pressed (0.1 s to 96 % size and opacity, on
// the dispatch clock, then straight back even while the button is still down).
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPointer>

#include <optional>

namespace feedback_anim {
class DispatchTween;
}

// The caption of a category button: keeps its letter spacing through font
// changes and, when asked, draws a text too wide for it in a smaller font.
class CategoryCaption : public QLabel {
    Q_OBJECT
public:
    explicit CategoryCaption(QWidget* parent = nullptr);

    double kern() const { return kern_; }
    void setKern(double kern);
    bool adjustsFontSizeToFitWidth() const { return fitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool on);
    // How much the font is shrunk now to fit the text (1: not at all).
    double fontScale() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyKern();

    double kern_ = 0;
    bool fitWidth_ = false;
};

class CategoryButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString iconImage READ iconImageText WRITE setIconImageText)
public:
    struct FromInterfaceFile {};

    static constexpr double dipDuration = 0.1;
    static constexpr double dipScale = 0.96;
    static constexpr double dipAlpha = 0.96;

    explicit CategoryButton(const QRect& frame, QWidget* parent = nullptr);
    // Built from an interface file: `frame` and `title` are what the file gives;
    // the caption goes exactly over the rectangle where that title is drawn.
    CategoryButton(FromInterfaceFile, const QRect& frame, QWidget* parent = nullptr, const QString& title = {});
    ~CategoryButton() override;

    const int ICON_SIZE = 28;
    const QColor BUTTON_NORMAL_COLOR;
    const QColor BUTTON_TINT_COLOR;
    const std::optional<QFont> FONT_NORMAL;
    const std::optional<QFont> FONT_BOLD;
    bool modified = false;
    std::optional<QString> subTitle;
    QPointer<QWidget> borderView;
    std::optional<QString> iconImagePath;
    bool isActive = false;
    CategoryCaption* const titleLabel2;

    // Stored only; an empty name stores none.
    std::optional<QString> iconImage() const { return iconImage_; }
    void setIconImage(const std::optional<QString>& name) { iconImage_ = name; }

    // Shows `title` in upper case with 1.0 points between letters, inactive, and shows the button.
    void setTitle(const QString& title);
    // The two looks of a row's buttons: bold and white for the active category.
    void applyActiveLook();
    void applyInactiveLook();

    // The press dip as drawn now.
    double pressScale() const;
    double pressAlpha() const;
    bool isDipping() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CategoryButton(QWidget* parent, const QRect& frame);
    void applyLook(bool active);
    void dip();

    QString iconImageText() const { return iconImage_.value_or(QString()); }
    void setIconImageText(const QString& name) { setIconImage(name.isEmpty() ? std::nullopt : std::optional(name)); }

    std::optional<QString> iconImage_;
    class DipEffect;
    DipEffect* effect_ = nullptr;
    feedback_anim::DispatchTween* tween_ = nullptr;
    unsigned dipGeneration_ = 0;
};
