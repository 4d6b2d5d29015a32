// One row's widget in a `TableView`: an image at the leading edge, a title
// label, an optional detail label placed by the cell style, and an accessory
// at the trailing edge (a widget of the caller's, or a drawn disclosure
// chevron, detail button or check mark). A cell is highlighted while pressed
// and stays highlighted while selected; an animated deselection fades the
// highlight out over a few main-queue steps.
//
// Inside a table the table decides whether a press highlights (the row may
// not be selectable); a cell on its own highlights on every press. Either
// way a click released inside the cell emits `tapped`, and one on the
// detail button emits `accessoryButtonTapped` instead.
#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

// The image at a cell's leading edge: a normal image and the one shown
// while the cell is highlighted (the normal one when there is none).
class TableCellImageView : public QLabel {
    Q_OBJECT
public:
    explicit TableCellImageView(QWidget* parent = nullptr);

    const QImage& image() const { return image_; }
    const QImage& highlightedImage() const { return highlightedImage_; }
    void setImage(const QImage& image);
    void setHighlightedImage(const QImage& image);
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

private:
    void refresh();

    QImage image_;
    QImage highlightedImage_;
    bool highlighted_ = false;
};

class TableViewCell : public QWidget {
    Q_OBJECT
public:
    enum class CellStyle { defaultStyle, value1, value2, subtitle };
    enum class AccessoryType { none, disclosureIndicator, detailDisclosureButton, checkmark, detailButton };

    TableViewCell(CellStyle style, const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~TableViewCell() override;

    virtual CellStyle style() const { return style_; }
    const QString& reuseIdentifier() const { return reuseIdentifier_; }

    QLabel* textLabel() const { return textLabel_; }
    // None for the default style.
    QLabel* detailTextLabel() const { return detailTextLabel_; }
    TableCellImageView* imageView() const { return imageView_; }

    // A widget of the caller's shown at the trailing edge; it replaces the
    // drawn accessory while set. The cell takes it over; clearing it hides
    // it and hands it back to nobody (it stays a child, hidden).
    QWidget* accessoryView() const { return accessoryView_; }
    void setAccessoryView(QWidget* view);
    AccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(AccessoryType type);

    // Colour of the check mark and the detail button.
    QColor tintColor() const { return tintColor_; }
    void setTintColor(const QColor& color);
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);

    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return selected_; }
    // Deselecting with animation fades the highlight out over 0.3 s of
    // main-queue time; selecting (or deselecting at once) is immediate.
    void setSelected(bool selected, bool animated = false);
    // The strength of the highlight now (0 none, 1 full), for drawing.
    double highlightAlpha() const { return highlightAlpha_; }

    // Set by a table: presses no longer highlight by themselves.
    void setHighlightsOnPress(bool highlights) { highlightsOnPress_ = highlights; }

    // The rectangle of the drawn accessory (empty for none or with an
    // accessory view), in the cell's coordinates.
    QRect accessoryRect() const;
    // The rectangle of the detail button within it (empty without one).
    QRect detailButtonRect() const;

    // Duration of the animated deselection, seconds.
    static constexpr double deselectionSeconds = 0.3;

signals:
    void pressed();
    void tapped();
    void accessoryButtonTapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyHighlight(double alpha);
    void relayoutAccessory();
    void fadeStep(quint64 generation, int step);

    CellStyle style_;
    QString reuseIdentifier_;
    QHBoxLayout* row_ = nullptr;
    TableCellImageView* imageView_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QLabel* detailTextLabel_ = nullptr;
    QWidget* accessorySpace_ = nullptr;
    QPointer<QWidget> accessoryView_;
    AccessoryType accessoryType_ = AccessoryType::none;
    QColor tintColor_;
    QColor backgroundColor_ = Qt::transparent;
    bool highlighted_ = false;
    bool selected_ = false;
    bool highlightsOnPress_ = true;
    bool pressed_ = false;
    bool pressOnDetailButton_ = false;
    double highlightAlpha_ = 0;
    quint64 fadeGeneration_ = 0;
};
