// Tool icon buttons, category buttons and the home sheet opener, on the
// offscreen platform with the virtual clock: icon tints and toggle icons, the
// caption that lives beside the button, the press dip, the kerned upper-case
// title and the sheet that appears only once its factory is installed.
#include "widgets/controls/CategoryButton.h"
#include "widgets/controls/ToolIconButton.h"

#include "common/SharedConstants.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Presenter.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"

#include "support/LogLines.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The resource folder must be in place before the services read it.
// The folder the program's resources came from is put back afterwards, so
// later tests in the same process still find theirs.
struct ResourceFolder {
    QTemporaryDir dir;
    QByteArray previous = qgetenv("VISTALOOM_RESOURCES");
    ResourceFolder()
    {
        qputenv("VISTALOOM_RESOURCES", dir.path().toUtf8());
        // A red square icon with a transparent top half, and a blue one.
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::transparent);
        QPainter(&red).fillRect(0, 8, 16, 8, Qt::red);
        red.save(dir.filePath("icon-red.png"));
        QImage blue(16, 16, QImage::Format_ARGB32);
        blue.fill(Qt::blue);
        blue.save(dir.filePath("icon-blue.png"));
    }
    ~ResourceFolder()
    {
        if (previous.isEmpty())
            qunsetenv("VISTALOOM_RESOURCES");
        else
            qputenv("VISTALOOM_RESOURCES", previous);
    }
};

QStringList* capturedLog = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (capturedLog)
        capturedLog->append(message);
}

struct LogCapture {
    testing_support::ProgramLogLines programLogLines;
    QStringList lines;
    QtMessageHandler previous;
    LogCapture() : previous(qInstallMessageHandler(captureMessage)) { capturedLog = &lines; }
    ~LogCapture()
    {
        capturedLog = nullptr;
        qInstallMessageHandler(previous);
    }
};

class ButtonsTest : public ::testing::Test {
protected:
    ResourceFolder resources;
    testing_support::ScopedServices env;
    platform::VirtualClock& clock() { return env.clock(); }

    QWidget window;

    void SetUp() override
    {
        window.resize(400, 300);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Link, QColor(255, 149, 0));
        window.setPalette(palette);
    }

    // The colour the icon shows at the middle of its opaque bottom half.
    static QColor iconPixel(QWidget* button)
    {
        const QImage image = button->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() - 4);
    }
};

bool sameColour(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
}

QColor captionColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// --- ToolIconButton ----------------------------------------------------------------

TEST_F(ButtonsTest, IconIsDrawnAsATemplateInTheTintAndSetIconResetsItToTheNormalColour)
{
    ToolIconButton button(QRect(10, 50, 16, 16), &window);
    window.show();
    button.setIcon("icon-red");
    ASSERT_FALSE(button.image().isNull());
    EXPECT_TRUE(button.imageIsTemplate());
    EXPECT_EQ(button.iconImagePath, QString("icon-red"));
    EXPECT_TRUE(sameColour(iconPixel(&button), button.BUTTON_NORMAL_COLOR));
    // The transparent half stays transparent: only the alpha is painted.
    EXPECT_EQ(button.grab().toImage().pixelColor(8, 2).alpha(), 0);

    button.setActive(true);
    EXPECT_TRUE(sameColour(iconPixel(&button), tealColor()));
    EXPECT_EQ(captionColour(button.titleLabel2), tealColor());

    // A new icon comes in the normal tint; the flag and the caption stay active.
    button.setIcon("icon-red");
    EXPECT_TRUE(button.isActive);
    EXPECT_TRUE(sameColour(iconPixel(&button), button.BUTTON_NORMAL_COLOR));
    EXPECT_EQ(captionColour(button.titleLabel2), tealColor());

    button.setActive(false);
    EXPECT_FALSE(button.isActive);
    EXPECT_TRUE(sameColour(iconPixel(&button), button.BUTTON_NORMAL_COLOR));
    EXPECT_TRUE(sameColour(captionColour(button.titleLabel2), button.BUTTON_NORMAL_COLOR));
}

TEST_F(ButtonsTest, ToggleModeSwapsPlainIconsAndLeavesTheCaption)
{
    ToolIconButton button(QRect(10, 50, 16, 16), &window);
    window.show();
    button.toggleMode = true;
    button.setIconImage(QString("icon-red"));
    button.iconImagePath2 = QString("icon-blue");
    const QColor caption = captionColour(button.titleLabel2);

    button.setActive(true);
    EXPECT_FALSE(button.imageIsTemplate());
    EXPECT_EQ(iconPixel(&button), QColor(Qt::blue));
    button.setActive(false);
    EXPECT_FALSE(button.imageIsTemplate());
    EXPECT_EQ(iconPixel(&button), QColor(Qt::red));
    EXPECT_EQ(captionColour(button.titleLabel2), caption);
}

TEST_F(ButtonsTest, SetupTakesTheInheritedTintAndLetsTheCaptionOutside)
{
    ToolIconButton button(QRect(10, 50, 16, 16), &window);
    window.show();
    button.setIcon("icon-red");
    button.setup("Crop", true);
    EXPECT_EQ(button.titleLabel2->text(), "Crop");
    EXPECT_EQ(button.titleLabel2->font().family(), platform::ui::fontNamed("Avenir-Light", 11).family());
    EXPECT_FALSE(button.imageTintColor().has_value());
    EXPECT_TRUE(sameColour(iconPixel(&button), QColor(255, 149, 0)));
    EXPECT_EQ(ButtonHelpers::borderWidth(&button), 0.0);
    EXPECT_FALSE(button.clipsToBounds());

    button.setup("Crop", false);
    EXPECT_EQ(iconPixel(&button), QColor(Qt::red));
}

TEST_F(ButtonsTest, MissingIconLeavesNoImageAndTheDesignNameCallsSetIcon)
{
    ToolIconButton button(QRect(0, 0, 16, 16), &window);
    button.setIconImage(QString("no-such-icon"));
    EXPECT_EQ(button.iconImage(), QString("no-such-icon"));
    EXPECT_EQ(button.iconImagePath, QString("no-such-icon"));
    EXPECT_TRUE(button.image().isNull());
    EXPECT_TRUE(button.setProperty("iconImage", QString("icon-blue")));
    EXPECT_EQ(button.iconImagePath, QString("icon-blue"));
    EXPECT_FALSE(button.image().isNull());
}

TEST_F(ButtonsTest, CaptionPlacementByConstruction)
{
    ToolIconButton inCode(QRect(10, 50, 40, 30), &window);
    EXPECT_EQ(inCode.titleLabel2->parentWidget(), &window);
    EXPECT_EQ(inCode.titleLabel2->geometry(), QRect(10, 32, 80, 12));
    EXPECT_EQ(inCode.titleLabel2->text(), QString());
    EXPECT_EQ(inCode.text(), QString());
    EXPECT_TRUE(sameColour(captionColour(inCode.titleLabel2), inCode.BUTTON_NORMAL_COLOR));

    // From an interface file whose owner never sets a caption: "Mask2" below, centred.
    ToolIconButton fromFile(ToolIconButton::FromInterfaceFile{}, QRect(100, 200, 40, 30), &window, "Button");
    EXPECT_EQ(fromFile.titleLabel2->parentWidget(), &window);
    EXPECT_EQ(fromFile.titleLabel2->text(), "Mask2");
    EXPECT_EQ(fromFile.titleLabel2->geometry(), QRect(80, 230, 80, 12));
    EXPECT_EQ(fromFile.titleLabel2->alignment(), Qt::AlignCenter);
    EXPECT_EQ(fromFile.text(), "Button");
    EXPECT_FALSE(fromFile.isActive);
}

TEST_F(ButtonsTest, CaptionFollowsTheButton)
{
    auto* button = new ToolIconButton(ToolIconButton::FromInterfaceFile{}, QRect(100, 200, 40, 30), &window);
    QPointer<QLabel> caption = button->titleLabel2;
    window.show();
    EXPECT_TRUE(caption->isVisible());
    // Stacked above the button, so the button never covers it.
    EXPECT_GT(window.children().indexOf(caption.data()), window.children().indexOf(button));

    button->move(20, 40);
    EXPECT_EQ(caption->pos(), QPoint(0, 70));
    button->hide();
    EXPECT_FALSE(caption->isVisible());
    button->show();
    EXPECT_TRUE(caption->isVisible());

    // A new parent takes the caption along.
    QWidget other(&window);
    other.setGeometry(0, 0, 300, 300);
    other.show();
    button->setParent(&other);
    button->show();
    EXPECT_EQ(caption->parentWidget(), &other);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->pos(), QPoint(0, 70));

    delete button;
    EXPECT_TRUE(caption.isNull());
}

TEST_F(ButtonsTest, CaptionOfAnUnparentedButtonStaysHiddenUntilTheButtonIsPlaced)
{
    ToolIconButton button(QRect(30, 30, 20, 20));
    EXPECT_EQ(button.titleLabel2->parentWidget(), nullptr);
    EXPECT_FALSE(button.titleLabel2->isVisible());
    button.setParent(&window);
    button.show();
    window.show();
    EXPECT_EQ(button.titleLabel2->parentWidget(), &window);
    EXPECT_TRUE(button.titleLabel2->isVisible());
    EXPECT_EQ(button.titleLabel2->pos(), QPoint(30, 12));
}

// --- HomeNavigationBar ---------------------------------------------------------------

TEST_F(ButtonsTest, ShowMoreOptionsPresentsOnlyWhatTheInstalledFactoryMakes)
{
    platform::ui::PresentationRecorder recorder;
    LogCapture log;
    auto* presenter = new QWidget(&window);
    window.show();
    HomeNavigationBar bar;
    bar.homeTableVC = presenter;

    ASSERT_FALSE(HomeNavigationBar::hasActionSheetFactory());
    EXPECT_TRUE(QMetaObject::invokeMethod(&bar, "showMoreOptions"));
    EXPECT_TRUE(recorder.presentations.isEmpty());
    EXPECT_EQ(log.lines.count("show more buttons"), 1);

    int made = 0;
    QPointer<QWidget> sheet;
    HomeNavigationBar::setActionSheetFactory([&] {
        ++made;
        auto* widget = new QWidget;
        widget->setObjectName("HomeAlertActionSheetVC");
        sheet = widget;
        return widget;
    });
    bar.showMoreOptions();
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations[0].screen.data(), sheet.data());
    EXPECT_EQ(recorder.presentations[0].presenter.data(), presenter);
    EXPECT_TRUE(recorder.presentations[0].animated);
    EXPECT_TRUE(platform::ui::Presenter::isPresented(sheet));

    // The presenter is gone: nothing is made or shown, the line is still written.
    platform::ui::Presenter::dismiss(sheet, false);
    clock().runAll();
    delete presenter;
    bar.showMoreOptions();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(log.lines.count("show more buttons"), 3);
    HomeNavigationBar::setActionSheetFactory({});
}

TEST_F(ButtonsTest, HomeNavigationBarSaysWhenItGoes)
{
    LogCapture log;
    { HomeNavigationBar bar; }
    EXPECT_TRUE(log.lines.contains("HomeNavigationBar deinited"));
}

// --- CategoryButton --------------------------------------------------------------------

TEST_F(ButtonsTest, SetTitleShowsUpperCaseKernedInactiveAndVisible)
{
    CategoryButton button(CategoryButton::FromInterfaceFile{}, QRect(10, 10, 80, 30), &window, "Button");
    EXPECT_EQ(button.titleLabel2->parentWidget(), &button);
    EXPECT_EQ(button.titleLabel2->text(), " ");
    window.show();
    button.hide();
    button.applyActiveLook();
    EXPECT_TRUE(button.isActive);
    EXPECT_EQ(button.titleLabel2->font().family(), button.FONT_BOLD->family());

    button.setTitle("filters");
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.text(), QString());
    EXPECT_FALSE(button.isActive);
    const QFont font = button.titleLabel2->font();
    EXPECT_EQ(button.titleLabel2->text(), "FILTERS");
    EXPECT_EQ(font.family(), button.FONT_NORMAL->family());
    EXPECT_EQ(font.weight(), button.FONT_NORMAL->weight());
    EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_DOUBLE_EQ(font.letterSpacing(), 1.0);
    EXPECT_TRUE(sameColour(captionColour(button.titleLabel2), QColor::fromRgbF(1, 1, 1, 0.8)));
    // Sized to the kerned text: seven letters, a point apart, wider than without.
    QFont plain = font;
    plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const int unkerned = QFontMetrics(plain).horizontalAdvance("FILTERS");
    EXPECT_GE(button.titleLabel2->width(), unkerned + 6);

    // The active look keeps the spacing in the bold font.
    button.applyActiveLook();
    EXPECT_EQ(button.titleLabel2->font().weight(), button.FONT_BOLD->weight());
    EXPECT_DOUBLE_EQ(button.titleLabel2->font().letterSpacing(), 1.0);
    EXPECT_EQ(captionColour(button.titleLabel2), QColor(Qt::white));
    button.applyInactiveLook();
    EXPECT_FALSE(button.isActive);
}

// The caption is drawn in the look's colour, whatever the palette's button
// text says: light letters on the dark category bar.
TEST_F(ButtonsTest, CaptionIsDrawnInTheLooksColour)
{
    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::ButtonText, Qt::black);
    window.setPalette(dark);
    window.setAutoFillBackground(true);
    CategoryButton button(QRect(0, 0, 120, 30), &window);
    button.setTitle("Adjust");
    window.show();
    auto brightest = [&] {
        const QImage grab = window.grab(QRect(0, 0, 120, 30)).toImage();
        int best = 0;
        for (int y = 0; y < grab.height(); ++y)
            for (int x = 0; x < grab.width(); ++x)
                best = std::max(best, qGray(grab.pixel(x, y)));
        return best;
    };
    EXPECT_GE(brightest(), 170) << "inactive: white at 0.8";
    button.applyActiveLook();
    EXPECT_GE(brightest(), 230) << "active: white";
}

TEST_F(ButtonsTest, CaptionShrinksATooWideTextToItsWidth)
{
    CategoryButton button(QRect(0, 0, 40, 30), &window);
    EXPECT_EQ(button.titleLabel2->geometry(), QRect(0, 0, 40, 12));
    EXPECT_EQ(button.titleLabel2->text(), " ");
    button.titleLabel2->setText("A VERY LONG CATEGORY");
    const double scale = button.titleLabel2->fontScale();
    EXPECT_LT(scale, 1.0);
    EXPECT_GT(scale, 0.0);
    EXPECT_NEAR(button.titleLabel2->fontMetrics().horizontalAdvance("A VERY LONG CATEGORY") * scale, 40, 1);
    button.titleLabel2->setText("A");
    EXPECT_DOUBLE_EQ(button.titleLabel2->fontScale(), 1.0);
}

TEST_F(ButtonsTest, PressDipsForATenthOfASecondAndSnapsBackWhileStillDown)
{
    CategoryButton button(QRect(10, 10, 80, 30), &window);
    button.setTitle("Adjust");
    window.show();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(40, 15));
    EXPECT_TRUE(button.isDipping());
    clock().advance(0.05);
    EXPECT_LT(button.pressScale(), 1.0);
    EXPECT_GT(button.pressScale(), CategoryButton::dipScale);
    EXPECT_LT(button.pressAlpha(), 1.0);
    // Back at 0.1 s, with the button still held.
    clock().advance(0.049);
    EXPECT_TRUE(button.isDipping());
    clock().advance(0.001);
    EXPECT_TRUE(button.isDown());
    EXPECT_FALSE(button.isDipping());
    EXPECT_DOUBLE_EQ(button.pressScale(), 1.0);
    EXPECT_DOUBLE_EQ(button.pressAlpha(), 1.0);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(40, 15));
    EXPECT_EQ(clicks, 1);
    EXPECT_DOUBLE_EQ(button.pressScale(), 1.0);
}

TEST_F(ButtonsTest, DippedButtonIsDrawnSmallerAndFainter)
{
    CategoryButton button(QRect(0, 0, 100, 40), &window);
    button.setAutoFillBackground(true);
    QPalette palette = button.palette();
    palette.setColor(button.backgroundRole(), Qt::white);
    button.setPalette(palette);
    window.show();
    auto whiteAt = [&](QPoint point) { return window.grab(QRect(0, 0, 100, 40)).toImage().pixelColor(point); };
    const QColor cornerBefore = whiteAt(QPoint(0, 0));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(50, 20));
    clock().advance(0.099);
    EXPECT_NE(whiteAt(QPoint(0, 0)), cornerBefore);
    EXPECT_LT(whiteAt(QPoint(50, 20)).red(), 255);
    clock().advance(0.001);
    EXPECT_EQ(whiteAt(QPoint(0, 0)), cornerBefore);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(50, 20));
}

// The way a toolbar owner wires a row: code-built buttons in a bar, captions
// written by the owner, one active at a time, icons from the resources.
TEST_F(ButtonsTest, ToolbarRowEndToEnd)
{
    QWidget bar(&window);
    bar.setGeometry(0, 100, 400, 80);
    QList<ToolIconButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* button = new ToolIconButton(QRect(20 + 60 * i, 30, 16, 16), &bar);
        button->setIconImage(QString("icon-red"));
        button->setup(QString("Tool %1").arg(i), true);
        buttons << button;
    }
    window.show();
    int chosen = -1;
    for (int i = 0; i < 3; ++i)
        QObject::connect(buttons[i], &QAbstractButton::clicked, [&, i] {
            chosen = i;
            for (int j = 0; j < 3; ++j)
                buttons[j]->setActive(j == i);
        });
    QTest::mouseClick(buttons[1], Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(sameColour(iconPixel(buttons[1]), tealColor()));
    EXPECT_TRUE(sameColour(iconPixel(buttons[0]), buttons[0]->BUTTON_NORMAL_COLOR));
    EXPECT_EQ(captionColour(buttons[1]->titleLabel2), tealColor());
    // The captions sit above the buttons inside the bar and show in its picture.
    EXPECT_EQ(buttons[2]->titleLabel2->geometry(), QRect(140, 12, 32, 12));
    const QImage picture = bar.grab().toImage();
    bool captionInked = false;
    for (int x = 140; x < 172; ++x)
        for (int y = 12; y < 24; ++y)
            captionInked |= picture.pixelColor(x, y) != picture.pixelColor(0, 79);
    EXPECT_TRUE(captionInked);
}

} // namespace
