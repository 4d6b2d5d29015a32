// The icon-over-caption button of the editor's toolbars, and the small action
// target that opens the home screen's sheet of further options.
//
// The icon is drawn by the button itself: at its own size (smaller when the
// button is smaller), centred horizontally and resting on the bottom edge.
// A template icon shows only the asset's alpha, painted in the image tint; the
// tint is the button's own when set, otherwise the inherited one (the
// palette's link colour, which the window sets to the app's tint).
//
// The caption `titleLabel2` sits above or below the button, outside its frame.
// Child widgets are clipped by their parent, so the caption is a sibling: it
// lives in the button's parent, follows the button when it moves, shows and
// hides with it, and is deleted with it.
#pragma once

#include "platform/ui/Presenter.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class ToolIconButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString iconImage READ iconImageText WRITE setIconImageText)
public:
    // Tag of the construction that an interface file makes: the caption goes
    // below the button, centred under it, with the text "Mask2".
    struct FromInterfaceFile {};

    // Built in code: the caption sits 18 points above the button's top edge.
    explicit ToolIconButton(const QRect& frame, QWidget* parent = nullptr);
    // Built from an interface file: `frame` and `title` are what the file gives.
    ToolIconButton(FromInterfaceFile, const QRect& frame, QWidget* parent = nullptr, const QString& title = {});
    ~ToolIconButton() override;

    const QColor BUTTON_NORMAL_COLOR;
    const QColor BUTTON_TINT_COLOR;
    const std::optional<QFont> FONT_NORMAL;
    const std::optional<QFont> FONT_BOLD;
    QString fontName = QStringLiteral("Avenir-Light");
    double fontSize = 8;
    bool modified = false;
    std::optional<QString> subTitle;
    std::optional<QString> iconImagePath;
    std::optional<QString> iconImagePath2;
    QLabel* const titleLabel2;
    bool toggleMode = false;
    bool isActive = false;
    double animationInterval = 5;

    // The design-time icon name: setting a name stores it and calls setIcon;
    // an empty name stores none and leaves the icon as it is.
    std::optional<QString> iconImage() const { return iconImage_; }
    void setIconImage(const std::optional<QString>& name);

    // Loads the named icon as a template image, tinted in the normal colour.
    void setIcon(const QString& name);
    void setActive(bool active);
    void setup(const QString& title, bool asTemplate);

    // What the button shows for its icon.
    const QImage& image() const { return image_; }
    bool imageIsTemplate() const { return imageIsTemplate_; }
    // The image tint set on the button; none: the inherited tint.
    std::optional<QColor> imageTintColor() const { return imageTint_; }
    QColor effectiveImageTint() const;
    bool clipsToBounds() const { return clipsToBounds_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    ToolIconButton(QWidget* parent, const QRect& frame);
    void setImage(const QImage& image, bool asTemplate);
    void placeCaption();
    void adoptCaption();

    QString iconImageText() const { return iconImage_.value_or(QString()); }
    void setIconImageText(const QString& name) { setIconImage(name.isEmpty() ? std::nullopt : std::optional(name)); }

    std::optional<QString> iconImage_;
    QImage image_;
    bool imageIsTemplate_ = false;
    std::optional<QColor> imageTint_;
    bool clipsToBounds_ = true;
    QPoint captionOffset_;
    QPointer<QLabel> caption_;
};

// Opens the home screen's bottom sheet of further options over `homeTableVC`.
class HomeNavigationBar : public QObject {
    Q_OBJECT
public:
    // Makes the sheet; the home screen installs it. Without one nothing is shown.
    using ActionSheetFactory = std::function<QWidget*()>;
    static void setActionSheetFactory(ActionSheetFactory factory);
    static bool hasActionSheetFactory();

    explicit HomeNavigationBar(QObject* parent = nullptr);
    ~HomeNavigationBar() override;

    QPointer<QWidget> homeTableVC;

public slots:
    void showMoreOptions();
};
