#include "editor/panels/TextViewController.h"

#include "common/SharedConstants.h"
#include "editor/EditorHost.h"
#include "editor/MainViewController.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Presenter.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"

#include <QAbstractTextDocumentLayout>
#include <QColorDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSampleTitlePointSize = 14;
constexpr int kHeaderHeight = 56;
constexpr int kStripHeight = 64;
constexpr int kMargin = 20;
const QSize kPresentedSize(640, 460);

QColor sampleBorderColor() { return QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3); }

QToolButton* headerButton(QWidget* parent, const QString& title, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(title);
    button->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Medium"), 16));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::white);
    button->setPalette(palette);
    return button;
}

} // namespace

// Samples --------------------------------------------------------------------------------------

TextSampleButton::TextSampleButton(const QString& designName, QWidget* parent)
    : QAbstractButton(parent)
    , designName_(designName)
{
    setText(QStringLiteral("Aa"));
    setFont(platform::ui::fontNamed(designName, kSampleTitlePointSize));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void TextSampleButton::setChosenLook(bool chosen)
{
    titleColor_ = chosen ? QColor(Qt::black) : QColor(Qt::white);
    backgroundColor_ = chosen ? QColor(Qt::white) : QColor(Qt::black);
    update();
}

void TextSampleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = ButtonHelpers::cornerRadius(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor_);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(titleColor_);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// Colour well ----------------------------------------------------------------------------------

TextColorWell::TextColorWell(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &TextColorWell::openDialog);
}

void TextColorWell::setSelectedColor(const QColor& colour)
{
    if (colour == selectedColor_)
        return;
    selectedColor_ = colour;
    update();
    emit valueChanged();
}

void TextColorWell::openDialog()
{
    if (dialog_)
        return;
    auto* dialog = new QColorDialog(selectedColor_.isValid() ? selectedColor_ : QColor(Qt::white), window());
    dialog->setOptions(QColorDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Text Colour"));
    connect(dialog, &QColorDialog::colorSelected, this, &TextColorWell::setSelectedColor);
    dialog_ = dialog;
    dialog->open();
}

void TextColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A ring of hues around a swatch of the selected colour.
    QConicalGradient ring(outer.center(), 90);
    for (int i = 0; i <= 6; ++i)
        ring.setColorAt(i / 6.0, QColor::fromHsvF(std::fmod(i / 6.0, 1.0), 1, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    painter.drawEllipse(outer);
    painter.setBrush(Qt::black);
    painter.drawEllipse(outer.adjusted(4, 4, -4, -4));
    painter.setBrush(selectedColor_.isValid() ? selectedColor_ : QColor(Qt::white));
    painter.drawEllipse(outer.adjusted(6, 6, -6, -6));
}

// The screen -----------------------------------------------------------------------------------

TextViewController::TextViewController(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TextViewController"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, panelColor());
    setPalette(palette);
    resize(kPresentedSize);
    buildLayout();

    // What loading the view does: the text view's look, then the strip.
    QPalette textPalette = textView->palette();
    textPalette.setColor(QPalette::Text, Qt::white);
    textPalette.setColor(QPalette::Base, Qt::black);
    textView->setPalette(textPalette);
    applyFont();
    setupFontButtons();
    connect(textView, &QTextEdit::textChanged, this, &TextViewController::textViewDidChange);
}

TextViewController::~TextViewController() = default;

TextViewController* TextViewController::presentOver(MainViewController* editor)
{
    auto* screen = new TextViewController();
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = kPresentedSize;
    platform::ui::Presenter::present(screen, editor, options);
    return screen;
}

QStringList TextViewController::typefaceNames()
{
    return {QStringLiteral("Impact"),
            QStringLiteral("Kestrune-UltraLight2"),
            QStringLiteral("AlienLeague"),
            QStringLiteral("Baro-Contour"),
            QStringLiteral("Baro-Strip"),
            QStringLiteral("Baro-LineOne"),
            QStringLiteral("EarthKid"),
            QStringLiteral("PirulenRg-Regular"),
            QStringLiteral("TYPOGRAPHPRO-UltraLight"),
            QStringLiteral("TYPOGRAPHPRO-ExtraBold"),
            QStringLiteral("Avenir-HeavyOblique"),
            QStringLiteral("TimesNewRomanPS-BoldMT"),
            QStringLiteral("AmericanTypewriter"),
            QStringLiteral("HoeflerText-Italic"),
            QStringLiteral("SnellRoundhand")};
}

double TextViewController::fittedFontSize(double size, const std::function<bool(double)>& overflowsAt)
{
    double step = 1;
    while (size > minimumFontSize && overflowsAt(size)) {
        size = std::max(minimumFontSize, size - step);
        step += 1;
    }
    return size;
}

void TextViewController::buildLayout()
{
    closeButton = headerButton(this, tr("Close"), QStringLiteral("closeButton"));
    doneButton = headerButton(this, tr("Done"), QStringLiteral("doneButton"));
    connect(closeButton, &QToolButton::clicked, this, &TextViewController::onClose);
    connect(doneButton, &QToolButton::clicked, this, &TextViewController::onDone);

    auto* text = new QTextEdit(this);
    text->setObjectName(QStringLiteral("textView"));
    text->setAcceptRichText(false);
    text->setFrameShape(QFrame::NoFrame);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setLineWrapMode(QTextEdit::WidgetWidth);
    text->setTabChangesFocus(true);
    textView = text;

    auto* strip = new QScrollArea(this);
    strip->setObjectName(QStringLiteral("fontScrollView"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(false);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFocusPolicy(Qt::NoFocus);
    QPalette stripPalette = strip->palette();
    stripPalette.setColor(QPalette::Window, panelColor());
    strip->setPalette(stripPalette);
    strip->viewport()->setPalette(stripPalette);
    strip->viewport()->setAutoFillBackground(true);
    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("fontButtonsView"));
    buttons->setAutoFillBackground(true);
    buttons->setPalette(stripPalette);
    buttons->setGeometry(0, 0, width(), int(sampleSize));
    strip->setWidget(buttons);
    // The vertical wheel scrolls the strip sideways as well.
    strip->viewport()->installEventFilter(this);
    fontScrollView = strip;
    fontButtonsView = buttons;
}

void TextViewController::setupFontButtons()
{
    fontNames = typefaceNames();

    auto* well = new TextColorWell(fontButtonsView);
    well->setObjectName(QStringLiteral("colorWell"));
    well->setGeometry(int(stripInset), 0, int(sampleSize), int(sampleSize));
    well->setSelectedColor(fontColor);
    connect(well, &TextColorWell::valueChanged, this, &TextViewController::colorWellChanged);
    // A click on the well (or on its dialog's buttons) ends editing first.
    connect(well, &QAbstractButton::pressed, this, &TextViewController::endEditing);
    colorWell = well;

    for (int i = 0; i < fontNames.size(); ++i) {
        auto* button = new TextSampleButton(fontNames[i], fontButtonsView);
        button->setGeometry(int((i + 1) * sampleSpacing + stripInset), 0, int(sampleSize), int(sampleSize));
        ButtonHelpers::setBorderWidth(button, 1);
        ButtonHelpers::setBorderColor(button, sampleBorderColor());
        ButtonHelpers::setCornerRadius(button, sampleSize / 2);
        button->setChosenLook(false);
        connect(button, &QAbstractButton::clicked, this, [this, button] { fontButtonTapped(button); });
        fontButtons.append(button);
    }

    const int stripWidth = int((fontButtons.size() + 1) * sampleSpacing + stripInset);
    fontButtonsView->resize(stripWidth, fontButtonsView->height());
    fontScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (!fontButtons.isEmpty())
        fontButtons.first()->setChosenLook(true);
}

void TextViewController::viewDidLayoutSubviews()
{
    const int W = width();
    const int H = height();
    closeButton->setGeometry(kMargin / 2, 12, 80, 32);
    doneButton->setGeometry(W - kMargin / 2 - 80, 12, 80, 32);
    textView->setGeometry(kMargin, kHeaderHeight, W - 2 * kMargin, std::max(0, H - kHeaderHeight - kStripHeight - 10));
    fontScrollView->setGeometry(0, H - kStripHeight, W, kStripHeight);
    // The content keeps its width; only the height follows the strip.
    fontButtonsView->resize(fontButtonsView->width(), int(sampleSize));
}

void TextViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    viewDidLayoutSubviews();
}

void TextViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    viewDidLayoutSubviews();
    if (appeared_)
        return;
    appeared_ = true;
    textView->setFocus(Qt::OtherFocusReason);
}

void TextViewController::applyFont()
{
    textView->setFont(platform::ui::fontNamed(fontName, fontSize));
}

bool TextViewController::textOverflows() const
{
    // The width the text wraps at, also before the view was first shown.
    QTextDocument* document = textView->document();
    document->setTextWidth(textView->contentsRect().width());
    return document->documentLayout()->documentSize().height() > textView->height();
}

void TextViewController::textViewDidChange()
{
    fontSize = fittedFontSize(fontSize, [this](double size) {
        if (size != fontSize) {
            fontSize = size;
            applyFont();
        }
        return textOverflows();
    });
    applyFont();
}

void TextViewController::fontButtonTapped(TextSampleButton* button)
{
    for (TextSampleButton* sample : fontButtons)
        sample->setChosenLook(false);
    fontName = button->designName();
    applyFont();
    button->setChosenLook(true);
}

void TextViewController::endEditing()
{
    if (textView && textView->hasFocus())
        textView->clearFocus();
}

void TextViewController::colorWellChanged()
{
    endEditing();
    const QColor colour = colorWell->selectedColor().isValid() ? colorWell->selectedColor() : QColor(Qt::white);
    fontColor = colour;
    QPalette palette = textView->palette();
    palette.setColor(QPalette::Text, colour);
    textView->setPalette(palette);
}

void TextViewController::onDone()
{
    const QString text = textView->toPlainText();
    if (text.isEmpty())
        return;
    if (MainViewController* editor = EditorHost::shared().mainViewController)
        editor->addTextImageElement(text, fontName, fontColor);
    platform::ui::Presenter::dismiss(this, true);
}

void TextViewController::onClose() { platform::ui::Presenter::dismiss(this, true); }

void TextViewController::onEscape() { platform::ui::Presenter::dismiss(this, true); }

void TextViewController::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        onEscape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TextViewController::mousePressEvent(QMouseEvent* event)
{
    // A click on the background puts the keyboard away.
    endEditing();
    QWidget::mousePressEvent(event);
}

bool TextViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (fontScrollView && watched == fontScrollView->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        if (delta.y() != 0 && delta.x() == 0) {
            QScrollBar* bar = fontScrollView->horizontalScrollBar();
            bar->setValue(bar->value() - delta.y() / 2);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
