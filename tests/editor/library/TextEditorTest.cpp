// The text editor on the running editor: the scene toolbar's text icon
// enters the text state and presents it; its opening look, the typeface
// strip and its faces, the fitting of the text, the colour well, and what
// Done, Close and Escape leave on the canvas.
#include "app/coordinator/CoordinatorFixture.h"
#include "editor/EditorSingletons.h"

#include "canvas/element/ElementView.h"
#include "editor/ViewStateConfiguration.h"
#include "editor/panels/TextViewController.h"
#include "platform/ui/FontSubstitution.h"
#include "widgets/controls/ToolIconButton.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

using S = MainViewState;

namespace {

// Order matters here: button i on the strip must carry entry i, and other tests click by position,
// so index 0 must stay Impact, 2 AlienLeague and 6 EarthKid.
const QStringList kTypefaces = {"Impact",
                                "Kestrune-UltraLight2",
                                "AlienLeague",
                                "Baro-Contour",
                                "Baro-Strip",
                                "Baro-LineOne",
                                "EarthKid",
                                "PirulenRg-Regular",
                                "TYPOGRAPHPRO-UltraLight",
                                "TYPOGRAPHPRO-ExtraBold",
                                "Avenir-HeavyOblique",
                                "TimesNewRomanPS-BoldMT",
                                "AmericanTypewriter",
                                "HoeflerText-Italic",
                                "SnellRoundhand"};

// "Aa" drawn in `font`, black on white.
QImage sample(const QFont& font)
{
    // A new QImage holds uninitialised memory, so the fill has to come before the text. With a
    // fixed size and background, two samples differ only where the glyphs do, which lets the
    // typeface test compare them with a plain inequality.
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Aa"));
    return image;
}

// The attributes the screen sets (a widget's font also inherits others).
::testing::AssertionResult sameFace(const QFont& actual, const QFont& expected)
{
    // Compares attribute by attribute instead of using QFont's own equality, which would also
    // weigh the inherited attributes. On a mismatch the failure prints both fonts in full.
    if (actual.family() == expected.family() && actual.pixelSize() == expected.pixelSize()
        && actual.weight() == expected.weight() && actual.italic() == expected.italic()
        && actual.styleName() == expected.styleName())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toString().toStdString() << " is not "
                                         << expected.toString().toStdString();
}

// Drives the text screen through the real editor and a hand-advanced clock. A test opens the
// screen with openFromSceneToolbar(), acts on its widgets, runs the clock so that pending work
// finishes, then reads the outcome from the recorder's presentations and dismissals and from the
// editor's element views. The recorder's lists grow over a test, so a test that opens the screen
// repeatedly must clear the dismissals itself.
class TextEditorTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        // Comes before the base set-up, so the editor created there starts from reset singletons
        // and not from what an earlier test left behind.
        editor_test::resetSingletons();
        CoordinatorFixture::SetUp();
        editor->loadViewIfNeeded();
        // Drains whatever loading the view has scheduled, so that it can't run later inside a
        // test's own clock steps.
        clock().runAll();
    }
    void TearDown() override
    {
        // Mirrors SetUp in reverse: the base fixture is torn down first, and only then are the
        // singletons reset.
        CoordinatorFixture::TearDown();
        editor_test::resetSingletons();
    }

    // The scene state with its toolbar in place, then the text icon clicked.
    TextViewController* openFromSceneToolbar()
    {
        // Returns null when the icon is missing or hidden, when the click presents nothing or more
        // than one screen, or when the screen is of another class. Callers must therefore check
        // the result with ASSERT_NE before using it.
        editor->setViewState(S::sceneMode);
        clock().advance(0.5);
        if (!editor->sceneTextIcon || !editor->sceneTextIcon->isVisible())
            return nullptr;
        // Cleared just before the click, so a count of one below means that this click presented
        // exactly one screen. Without it, a second call in the same test would also count the
        // first call's presentation.
        recorder->presentations.clear();
        QTest::mouseClick(editor->sceneTextIcon, Qt::LeftButton);
        clock().advance(0.5);
        if (recorder->presentations.size() != 1)
            return nullptr;
        return qobject_cast<TextViewController*>(recorder->presentations.first().screen.data());
    }
    // Matches by class name over the whole list, so a dismissal from an earlier pass counts too
    // unless the list was cleared in between.
    bool dismissed() const
    {
        for (const auto& dismissal : recorder->dismissals)
            if (dismissal.className == QLatin1String("TextViewController"))
                return true;
        return false;
    }
    // Keeps the order of elementViews() and skips elements marked as deleted. The Done test relies
    // on that order when it takes last() as the newest element.
    QList<ElementView*> textElements() const
    {
        QList<ElementView*> found;
        for (ElementView* element : editor->elementViews())
            if (element->elementID == view_states::TEXT_ELEMENT_ID && !element->isDeleted)
                found << element;
        return found;
    }
    static void typeText(TextViewController* screen, const QString& text)
    {
        // Replaces the whole text in one change. Tests that need real key events use
        // QTest::keyClicks instead.
        screen->textView->setPlainText(text);
    }
    static void pickColour(TextViewController* screen, const QColor& colour)
    {
        // The click has to come first, as the dialog is only asked for once the well has been
        // pressed.
        QTest::mouseClick(screen->colorWell, Qt::LeftButton);
        QColorDialog* dialog = screen->colorWell->colorDialog();
        // A failed ASSERT only leaves this helper, not the calling test, so callers still check
        // the resulting colour themselves.
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
        dialog->setCurrentColor(colour);
        dialog->accept();
    }
};

} // namespace

TEST_F(TextEditorTest, theSceneToolbarsTextIconEntersTheTextStateAndPresentsTheEditor)
{
    // Both layouts run on the same editor, so each pass ends by closing the screen and draining
    // the clock before the next one opens it again.
    for (bool sidebar : {false, true}) {
        SCOPED_TRACE(sidebar ? "sidebar" : "compact");
        editor->sidebarMode = sidebar;
        TextViewController* screen = openFromSceneToolbar();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(editor->viewState, S::textMode);
        EXPECT_EQ(editor->sceneTextIcon->titleLabel2->text(), QStringLiteral("Text"));
        // A reference into the recorder's list, so it must not be used after something clears or
        // extends that list.
        const auto& record = recorder->presentations.first();
        EXPECT_EQ(record.style, platform::ui::PresentationStyle::formSheet);
        EXPECT_EQ(record.presenter, editor.get());
        EXPECT_TRUE(screen->isVisible());
        EXPECT_TRUE(platform::ui::Presenter::isPresented(screen));
        screen->onClose();
        clock().runAll();
    }
}

TEST_F(TextEditorTest, opensWithWhiteImpactAt40AndTheFirstOfFifteenSamplesChosen)
{
    TextViewController* screen = openFromSceneToolbar();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->fontName, QStringLiteral("Impact"));
    EXPECT_EQ(screen->fontSize, 40);
    EXPECT_TRUE(sameFace(screen->textView->font(), platform::ui::fontNamed("Impact", 40)));
    EXPECT_EQ(screen->textView->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(screen->fontColor, QColor(Qt::white));
    EXPECT_EQ(screen->fontNames, kTypefaces);

    ASSERT_NE(screen->colorWell, nullptr);
    // Well and samples share one rhythm, 40 wide with gaps of 60: the well ends at 70 and the
    // first sample starts at 130.
    EXPECT_EQ(screen->colorWell->geometry(), QRect(30, 0, 40, 40));
    EXPECT_EQ(screen->colorWell->selectedColor(), QColor(Qt::white));
    ASSERT_EQ(screen->fontButtons.size(), 15);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(kTypefaces[i].toStdString());
        TextSampleButton* button = screen->fontButtons[i];
        EXPECT_EQ(button->parentWidget(), screen->fontButtonsView.data());
        EXPECT_EQ(button->geometry(), QRect(130 + 100 * i, 0, 40, 40));
        EXPECT_EQ(button->text(), QStringLiteral("Aa"));
        EXPECT_EQ(button->designName(), kTypefaces[i]);
        EXPECT_TRUE(sameFace(button->font(), platform::ui::fontNamed(kTypefaces[i], 14)));
        EXPECT_EQ(ButtonHelpers::borderWidth(button), 1);
        // Half of the 40 pixel side, which makes the button a full circle.
        EXPECT_EQ(ButtonHelpers::cornerRadius(button), 20);
        ASSERT_TRUE(ButtonHelpers::borderColor(button).has_value());
        EXPECT_LT(ButtonHelpers::borderColor(button)->lightnessF(), 0.5);
        // The chosen sample is shown by swapping its colours, black on white, while the others
        // stay white on black.
        const bool chosen = i == 0;
        EXPECT_EQ(button->titleColor(), chosen ? QColor(Qt::black) : QColor(Qt::white));
        EXPECT_EQ(button->backgroundColor(), chosen ? QColor(Qt::white) : QColor(Qt::black));
    }
    // The last sample starts at 130 + 100 * 14 = 1530 and ends at 1570; the usual gap of 60 after
    // it gives 1630. Another typeface would widen the strip by 100.
    EXPECT_EQ(screen->fontButtonsView->width(), 1630);
    EXPECT_EQ(screen->fontScrollView->widget(), screen->fontButtonsView.data());
    EXPECT_EQ(screen->fontScrollView->horizontalScrollBar()->maximum(),
              1630 - screen->fontScrollView->viewport()->width());
}

TEST_F(TextEditorTest, everyTypefaceIsItsOwnInstalledFace)
{
    // Keyed by family and style name, because several design names share a family and differ only
    // in style, such as the two that map to League Spartan.
    QSet<QString> resolved;
    QList<QImage> samples;
    for (const QString& name : kTypefaces) {
        SCOPED_TRACE(name.toStdString());
        const platform::ui::FontSubstitute substitute = platform::ui::fontSubstitute(name);
        EXPECT_TRUE(QFontDatabase::hasFamily(substitute.family)) << substitute.family.toStdString();
        const QFont font = platform::ui::fontNamed(name, 40);
        const QFontInfo info(font);
        // Only the first word of the family is compared, regardless of case, so "Ferrite Core DX"
        // needs a resolved name starting with "Ferrite". This catches a fallback to an unrelated
        // font while tolerating a different ending.
        EXPECT_TRUE(info.family().startsWith(substitute.family.section(QLatin1Char(' '), 0, 0), Qt::CaseInsensitive))
            << "resolved to " << info.family().toStdString();
        resolved.insert(info.family() + QLatin1Char('/') + info.styleName());
        const QImage drawn = sample(font);
        // Compares with each earlier sample, so every pair is checked once. It catches two names
        // that resolve differently but still draw the same picture.
        for (int j = 0; j < samples.size(); ++j)
            EXPECT_NE(drawn, samples[j]) << "draws like " << kTypefaces[j].toStdString();
        samples.append(drawn);
    }
    // A set drops duplicates, so fifteen entries mean that no two names resolved to the same
    // family and style.
    EXPECT_EQ(resolved.size(), 15);

    // The faces chosen for the display names.
    const struct {
        const char* name;
        const char* family;
    } rows[] = {
        {"Kestrune-UltraLight2", "Comfortaa"},  {"AlienLeague", "Ferrite Core DX"},
        {"Baro-Contour", "Rampart One"},        {"Baro-Strip", "Train One"},
        {"Baro-LineOne", "Stick"},              {"EarthKid", "CabinSketch"},
        {"PirulenRg-Regular", "Ferrite Core DX"}, {"TYPOGRAPHPRO-UltraLight", "League Spartan"},
        {"TYPOGRAPHPRO-ExtraBold", "League Spartan"}, {"HoeflerText-Italic", "EB Garamond"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::ui::fontSubstitute(row.name).family, QString::fromLatin1(row.family)) << row.name;
    EXPECT_TRUE(platform::ui::fontSubstitute("HoeflerText-Italic").italic);
    // Both names share one family, so weight is what has to tell them apart.
    EXPECT_LT(platform::ui::fontSubstitute("TYPOGRAPHPRO-UltraLight").weight,
              platform::ui::fontSubstitute("TYPOGRAPHPRO-ExtraBold").weight);
}

// Needs no editor: the fitting is a static function that takes a start size and a callback telling
// whether the text overflows at a given size.
TEST(TextFitting, lowersBy1Then2Then3AndStopsAt10)
{
    const struct {
        const char* what;
        double start;
        double fitsFrom;  // the text fits at this size and below
        // The sizes tried, in order. In "four steps" 40 drops by 1, 2, 3 and 4 to 39, 37, 34 and
        // 30; the result is 30 although 31 would fit, because the steps jump over it. In "never
        // fits" the step after 12 would be 8, giving 4, so the result is held at 10 and 10 itself
        // isn't tried.
        QList<double> probed;
        double result;
    } rows[] = {
        {"fits", 40, 40, {40}, 40},
        {"one step", 40, 39, {40, 39}, 39},
        {"four steps", 40, 31, {40, 39, 37, 34, 30}, 30},
        {"never fits", 40, 0, {40, 39, 37, 34, 30, 25, 19, 12}, 10},
        {"already at the bottom", 10, 0, {}, 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QList<double> probed;
        const double size = TextViewController::fittedFontSize(row.start, [&](double s) {
            probed.append(s);
            // True means overflow. With fitsFrom at 0, every size tried overflows.
            return s > row.fitsFrom;
        });
        EXPECT_EQ(size, row.result);
        EXPECT_EQ(probed, row.probed);
    }
}

TEST_F(TextEditorTest, anOverflowingTextShrinksInItsTypefaceAndNeverGrowsBack)
{
    TextViewController* screen = openFromSceneToolbar();
    ASSERT_NE(screen, nullptr);
    QTest::mouseClick(screen->fontButtons[6], Qt::LeftButton);
    EXPECT_EQ(screen->fontName, QStringLiteral("EarthKid"));
    EXPECT_TRUE(sameFace(screen->textView->font(), platform::ui::fontNamed("EarthKid", 40)));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(screen->fontButtons[i]->backgroundColor(), i == 6 ? QColor(Qt::white) : QColor(Qt::black));

    // Typed line by line: each change that overflows lowers the size by a
    // sum of 1, 2, 3 … until the text fits again.
    const QList<double> triangular = {1, 3, 6, 10, 15, 21, 28};
    int shrinks = 0;
    // Stops once the size is down to 20, well before the floor of 10, where a drop could be cut
    // short and no longer be one of the sums above.
    for (int line = 0; line < 40 && screen->fontSize > 20; ++line) {
        const double before = screen->fontSize;
        screen->textView->textCursor().insertText(QStringLiteral("line %1\n").arg(line));
        const double drop = before - screen->fontSize;
        // Each change starts again with a step of 1 from the current size: 40 to 37 is 1 + 2, a
        // drop of 3. Lines that still fit leave the size alone.
        if (drop > 0) {
            ++shrinks;
            EXPECT_TRUE(triangular.contains(drop)) << "dropped by " << drop;
        }
        EXPECT_FALSE(screen->textOverflows()) << "at line " << line;
        EXPECT_TRUE(sameFace(screen->textView->font(), platform::ui::fontNamed("EarthKid", screen->fontSize)));
    }
    // Guards the loop against passing without testing anything, and shows that a size already
    // lowered can be lowered again.
    EXPECT_GT(shrinks, 1);
    EXPECT_EQ(screen->fontName, QStringLiteral("EarthKid"));

    // A text that fits at no size stops the loop at 10.
    typeText(screen, QString(QStringLiteral("x\n")).repeated(400));
    EXPECT_EQ(screen->fontSize, 10);
    // Still overflowing at 10 proves that the size is the floor and not a size that happened to
    // fit.
    EXPECT_TRUE(screen->textOverflows());

    // Deleting keeps the size; a typeface chosen now takes it too.
    typeText(screen, QStringLiteral("Hi"));
    // "Hi" would fit at a larger size, but fitting only ever lowers it, starting from the current
    // value.
    EXPECT_EQ(screen->fontSize, 10);
    QTest::mouseClick(screen->fontButtons[2], Qt::LeftButton);
    EXPECT_TRUE(sameFace(screen->textView->font(), platform::ui::fontNamed("AlienLeague", 10)));
}

TEST_F(TextEditorTest, doneHandsTheDesignNameAndColourToTheEditor)
{
    TextViewController* screen = openFromSceneToolbar();
    ASSERT_NE(screen, nullptr);
    QTest::mouseClick(screen->fontButtons[6], Qt::LeftButton);
    const QColor red(220, 20, 30);
    // Picked while the text is still empty, so the colour must also apply to what is typed
    // afterwards.
    pickColour(screen, red);
    EXPECT_EQ(screen->colorWell->selectedColor(), red);
    EXPECT_EQ(screen->fontColor, red);
    EXPECT_EQ(screen->textView->palette().color(QPalette::Text), red) << "the whole text at once";
    QTest::keyClicks(screen->textView, QStringLiteral("Hello"));
    EXPECT_EQ(screen->textView->toPlainText(), QStringLiteral("Hello"));
    QTest::mouseClick(screen->doneButton, Qt::LeftButton);
    clock().runAll();
    EXPECT_TRUE(dismissed());
    EXPECT_EQ(editor->viewState, S::textMode);
    ASSERT_EQ(textElements().size(), 1);
    ElementView* handed = textElements().first();
    // Checked before the optional is dereferenced in the loop below.
    ASSERT_TRUE(handed->elementState.has_value());

    // The same text added directly with each design name: only EarthKid in
    // red gives the same picture.
    const struct {
        const char* font;
        QColor colour;
        bool same;
    } rows[] = {{"EarthKid", red, true}, {"Impact", red, false}, {"EarthKid", Qt::white, false}};
    // The two rows that must differ give the matching one its meaning: if the picture ignored
    // typeface or colour, they would come out equal and fail.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.font);
        editor->addTextImageElement(QStringLiteral("Hello"), QString::fromLatin1(row.font), row.colour);
        ElementView* direct = textElements().last();
        // Makes sure that the direct call really added an element; otherwise last() would be the
        // handed one and be compared with itself.
        ASSERT_NE(direct, handed);
        ASSERT_TRUE(direct->elementState.has_value());
        EXPECT_EQ(direct->elementState->image == handed->elementState->image, row.same);
    }
}

TEST_F(TextEditorTest, spacesCountAsTextAndAnEmptyTextDoesNothing)
{
    TextViewController* screen = openFromSceneToolbar();
    ASSERT_NE(screen, nullptr);
    // Done on an empty text must leave the same screen open, as the second half of the test goes
    // on typing into it.
    QTest::mouseClick(screen->doneButton, Qt::LeftButton);
    clock().runAll();
    EXPECT_FALSE(dismissed());
    EXPECT_TRUE(platform::ui::Presenter::isPresented(screen));
    EXPECT_TRUE(textElements().isEmpty());

    QTest::keyClicks(screen->textView, QStringLiteral("   "));
    EXPECT_EQ(screen->textView->toPlainText(), QStringLiteral("   "));
    QTest::mouseClick(screen->doneButton, Qt::LeftButton);
    clock().runAll();
    EXPECT_TRUE(dismissed());
    EXPECT_EQ(textElements().size(), 1);
}

TEST_F(TextEditorTest, escapeAndCloseLeaveWithoutAnElement)
{
    const struct {
        const char* what;
        const char* text;
        bool escape;
    } rows[] = {{"escape with text", "Hello", true}, {"escape without text", "", true}, {"close with text", "Hello", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // dismissed() searches the whole list, so without this an earlier pass would satisfy the
        // check for the later ones.
        recorder->dismissals.clear();
        TextViewController* screen = openFromSceneToolbar();
        ASSERT_NE(screen, nullptr);
        typeText(screen, QString::fromLatin1(row.text));
        // Escape goes to the text view, where the user is typing, so it has to take effect from
        // there and not only when the screen itself receives the key.
        if (row.escape)
            QTest::keyClick(screen->textView, Qt::Key_Escape);
        else
            QTest::mouseClick(screen->closeButton, Qt::LeftButton);
        clock().runAll();
        EXPECT_TRUE(dismissed());
        // Checked on every pass with the same editor, so an element left by an earlier row would
        // show up here as well.
        EXPECT_TRUE(textElements().isEmpty());
    }
}

TEST_F(TextEditorTest, theVerticalWheelScrollsTheStripSideways)
{
    TextViewController* screen = openFromSceneToolbar();
    ASSERT_NE(screen, nullptr);
    QScrollBar* bar = screen->fontScrollView->horizontalScrollBar();
    // The strip must be wider than its viewport, or the bar has no room to move and the checks
    // below would mean nothing.
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);
    QWidget* viewport = screen->fontScrollView->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    // Angle deltas count in eighths of a degree, 120 for one notch of a common wheel, so -240 is
    // two notches down. The horizontal part is zero, so any sideways movement must come from the
    // vertical one.
    QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the bar can be read on the next line, and the event may live
    // on the stack.
    QCoreApplication::sendEvent(viewport, &down);
    EXPECT_GT(bar->value(), 0);
    const int moved = bar->value();
    // One notch back after two down, enough to show that the direction reverses.
    QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &up);
    EXPECT_LT(bar->value(), moved);
}
