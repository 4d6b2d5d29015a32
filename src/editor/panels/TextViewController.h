// The screen in which the user types the text of a new text element: a text
// view (white "Impact" at 40 to begin with) over a strip that scrolls sideways
// and holds a colour well and fifteen round "Aa" samples, one per typeface.
// Done hands the text, the chosen typeface's design name and the colour to the
// editor, which draws them into a transparent picture and places it as a text
// element; Close and Escape leave without a change.
//
// The text never needs scrolling: whenever it changes and no longer fits, the
// point size falls (by 1, then 2, then 3 … within one change) and never grows
// back while the screen is open. It stops at `minimumFontSize`.
//
// The editor presents it as a form sheet (`presentOver`); it closes by
// dismissing itself. Main thread only.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class MainViewController;
class QScrollArea;
class QTextEdit;
class QToolButton;

// A round "Aa" sample of one typeface. It keeps the design name it shows, so
// that choosing it never depends on which face the system found for it.
class TextSampleButton : public QAbstractButton {
    Q_OBJECT
public:
    TextSampleButton(const QString& designName, QWidget* parent = nullptr);

    QString designName() const { return designName_; }
    QColor titleColor() const { return titleColor_; }
    QColor backgroundColor() const { return backgroundColor_; }
    // Black title on white when chosen, white on black otherwise.
    void setChosenLook(bool chosen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString designName_;
    QColor titleColor_ = Qt::white;
    QColor backgroundColor_ = Qt::black;
};

// A round swatch of the selected colour; a click opens the colour dialog
// (no alpha) and a colour picked there becomes the selected one.
class TextColorWell : public QAbstractButton {
    Q_OBJECT
public:
    explicit TextColorWell(QWidget* parent = nullptr);

    // Invalid when there is none.
    QColor selectedColor() const { return selectedColor_; }
    // Emits valueChanged when the colour differs.
    void setSelectedColor(const QColor& colour);
    // The dialog while it is open, else null.
    QColorDialog* colorDialog() const { return dialog_; }

signals:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openDialog();

    QColor selectedColor_;
    QPointer<QColorDialog> dialog_;
};

class TextViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr double initialFontSize = 40;
    // The fitting loop goes no lower; an overflowing text then scrolls.
    static constexpr double minimumFontSize = 10;
    static constexpr double sampleSize = 40;
    static constexpr double sampleSpacing = 100;
    static constexpr double stripInset = 30;

    explicit TextViewController(QWidget* parent = nullptr);
    ~TextViewController() override;

    // Presents a new text editor over `editor` as a form sheet.
    static TextViewController* presentOver(MainViewController* editor);

    // The typefaces of the strip, by design name, in strip order.
    static QStringList typefaceNames();

    // From `size`, lowers the size while `overflowsAt` holds for it: by 1 on
    // the first pass, by one more on each further pass, never below
    // `minimumFontSize`. Answers the size it stopped at.
    static double fittedFontSize(double size, const std::function<bool(double)>& overflowsAt);

    QPointer<QTextEdit> textView;
    QPointer<QScrollArea> fontScrollView;
    QPointer<QWidget> fontButtonsView;
    QPointer<TextColorWell> colorWell;
    QPointer<QToolButton> doneButton;
    QPointer<QToolButton> closeButton;

    QString fontName = QStringLiteral("Impact");
    QColor fontColor = Qt::white;
    QList<TextSampleButton*> fontButtons;
    QStringList fontNames;
    double fontSize = initialFontSize;

    void textViewDidChange();
    void fontButtonTapped(TextSampleButton* button);
    void colorWellChanged();
    void onDone();
    void onClose();
    void onEscape();

    // True while the text needs more height than the text view has.
    bool textOverflows() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void setupFontButtons();
    void viewDidLayoutSubviews();
    void endEditing();
    void applyFont();

    bool appeared_ = false;
};
