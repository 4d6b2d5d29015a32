// The alerts and the share dialog: card and stack sizes as buttons and text
// fields are added, button order, the closure running before the dismissal,
// backdrop taps, Escape, and the keyboard lift.
#include "widgets/feedback/alerts/PDLAlertAction.h"
#include "widgets/feedback/alerts/PDLAlertController.h"
#include "widgets/feedback/alerts/PDLShareAction.h"
#include "widgets/feedback/alerts/PDLShareController.h"
#include "widgets/feedback/alerts/QuellAlertAction.h"
#include "widgets/feedback/alerts/QuellAlertController.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QImage>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>

namespace {

// All tests present on one 1000 by 800 host, which leaves room around a 400 or 500 wide card for
// backdrop taps. The host gets its size in the constructor, before a test can present anything on
// it.
class AlertTest : public testing_support::ServicesTest {
protected:
    AlertTest() { host.resize(1000, 800); }
    // Qt destroys an object passed to deleteLater() when an event loop handles its DeferredDelete
    // event. These tests run no loop of their own, so a test that expects an alert to be gone has
    // to deliver those events by hand.
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QWidget host;
};

// One row of the height table. With fieldFirst set, exactly one text field goes in ahead of the
// buttons and the fields count is not read; otherwise that many fields follow the buttons.
struct StackCase {
    const char* name;
    QString title;
    int buttons;
    bool fieldFirst;
    int fields;
    AlertControllerBase::StackAxis axis;
    double stackHeight;
    std::optional<double> cardHeight; // only fixed for a title-less card
};

TEST_F(AlertTest, StackAndCardHeightsFollowTheItemsAdded)
{
    using Axis = AlertControllerBase::StackAxis;
    // Each stacked row is 80 high. One or two buttons fit in a single horizontal row, so the stack
    // stays at 80; a third button makes it vertical, 3 * 80 = 240. A text field forces the
    // vertical axis too, so one field and one button already need 160.
    const StackCase cases[] = {
        {"one button, no title", "", 1, false, 0, Axis::horizontal, 80, 80},
        {"two buttons share a row", "", 2, false, 0, Axis::horizontal, 80, 80},
        {"third button turns the stack", "", 3, false, 0, Axis::vertical, 240, 240},
        {"four buttons", "", 4, false, 0, Axis::vertical, 320, 320},
        {"field then button", "", 1, true, 1, Axis::vertical, 160, 160},
        {"button then field keeps the card", "", 1, false, 1, Axis::vertical, 160, 80},
        {"titled card keeps its own height", "DELETE", 2, false, 0, Axis::horizontal, 80, std::nullopt},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* alert = new PDLAlertController(c.title, QStringLiteral("Some text"));
        if (c.fieldFirst)
            alert->addTextField();
        for (int i = 0; i < c.buttons; ++i)
            alert->addAction(new PDLAlertAction(QStringLiteral("B%1").arg(i), PDLAlertActionStyle::normal));
        if (!c.fieldFirst)
            for (int i = 0; i < c.fields; ++i)
                alert->addTextField();
        EXPECT_EQ(alert->stackAxis(), c.axis);
        EXPECT_DOUBLE_EQ(alert->alertStackViewHeightConstraint, c.stackHeight);
        // The fixed card height depends on the order of the calls. Field then button gives 160,
        // but button then field leaves it at 80 although the stack has grown to 160. A titled card
        // has no fixed height, hence nullopt.
        EXPECT_EQ(alert->alertViewHeightConstraint, c.cardHeight);
        // Presented without animation, so the geometry can be read straight away, without moving
        // the clock.
        alert->present(&host, false);
        // Widget heights are whole numbers while cardHeight() is compared as a double, so up to
        // one unit of rounding is accepted.
        EXPECT_NEAR(alert->alertView->height(), alert->cardHeight(), 1.0);
        EXPECT_EQ(alert->alertActionStackView->height(), qRound(c.stackHeight));
        if (c.title.isEmpty()) {
            // The stack and the description above it, nothing else.
            EXPECT_GE(alert->alertDescription->y(), 0);
            // The height on screen is not the constraint checked above. With three buttons the
            // constraint is 240, yet the card must measure 240 plus the description. In the
            // button-then-field row the constraint is 80 and the card still has to hold the full
            // 160 stack.
            EXPECT_NEAR(alert->alertView->height(), c.stackHeight + alert->alertDescription->height(), 1.0);
        } else if (!c.title.isEmpty()) {
            // Header none, title, description and the stack all fit.
            EXPECT_GT(alert->alertView->height(), c.stackHeight + alert->alertTitleHeightConstraint);
        }
        delete alert;
    }
}

TEST_F(AlertTest, ConstructionCollapsesEmptyRowsAndSetsWidth)
{
    // Neither alert here is presented, so these values come from the constructor alone. Without a
    // picture the header row collapses to 0, and an empty text gives the description a fixed
    // height of 0 rather than no constraint.
    PDLAlertController plain(QStringLiteral("Load Image"), QString());
    EXPECT_DOUBLE_EQ(plain.headerViewHeightConstraint, 0);
    EXPECT_EQ(plain.alertDescriptionHeightConstraint, std::optional<double>(0));
    EXPECT_GT(plain.alertTitleHeightConstraint, 0);
    EXPECT_GT(plain.paddingTop, 0);
    EXPECT_DOUBLE_EQ(plain.alertViewWidthConstraint, 400);
    EXPECT_DOUBLE_EQ(plain.alertView->cornerRadius, 20);
    // QColor keeps 16 bits per channel, and equality compares those. The expected value has to be
    // built with fromRgbF as well: 0.08 is stored as 5243, while the 8-bit value 20 would be
    // stored as 5140 and not compare equal.
    EXPECT_EQ(plain.alertView->backgroundColour, QColor::fromRgbF(0.08f, 0.08f, 0.08f, 1.0f));

    // The pixels are left uninitialised, since the test asks only whether the presence of a
    // picture opens the header row.
    QImage picture(40, 20, QImage::Format_ARGB32);
    PDLAlertController untitled(QString(), QStringLiteral("A"), picture, PDLAlertControllerStyle::wideAlternate);
    EXPECT_GT(untitled.headerViewHeightConstraint, 0);
    EXPECT_DOUBLE_EQ(untitled.alertTitleHeightConstraint, 0);
    // The fixed height is 80 before any button exists. The first button therefore adds nothing to
    // it, which agrees with the one-button row of the height table.
    EXPECT_EQ(untitled.alertViewHeightConstraint, std::optional<double>(80));
    for (double padding : {untitled.paddingTop, untitled.paddingBottom, untitled.descriptionPaddingTop,
                           untitled.stackPaddingTop})
        EXPECT_DOUBLE_EQ(padding, 0);
    EXPECT_DOUBLE_EQ(untitled.alertViewWidthConstraint, 500);
    EXPECT_DOUBLE_EQ(PDLAlertController(QStringLiteral("T"), {}, {}, PDLAlertControllerStyle::wide)
                         .alertViewWidthConstraint,
                     500);
}

TEST_F(AlertTest, ButtonsKeepTheirOrderInRowsAndColumns)
{
    auto* alert = new PDLAlertController(QStringLiteral("OPTIONS"), QString());
    // The test keeps its own list in the order of adding, to compare it with the order in which
    // the stack arranges the buttons.
    QList<PDLAlertAction*> buttons;
    for (const char* title : {"Duplicate", "Delete"}) {
        buttons.append(new PDLAlertAction(QString::fromLatin1(title), PDLAlertActionStyle::normal));
        alert->addAction(buttons.last());
    }
    alert->present(&host, false);
    // Two buttons share a row: the first one added is on the left and both have the same top edge.
    EXPECT_LT(buttons[0]->x(), buttons[1]->x());
    EXPECT_EQ(buttons[0]->y(), buttons[1]->y());
    buttons.append(new PDLAlertAction(QStringLiteral("Cancel"), PDLAlertActionStyle::cancel));
    // This button arrives while the alert is already on screen. The stack has to turn vertical and
    // lay out all three again without a second present() call.
    alert->addAction(buttons.last());
    ASSERT_EQ(alert->arrangedSubviews().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(alert->arrangedSubviews()[i], buttons[i]);
        // Rows start at 0, 80 and 160 and each takes the card's full width of 400, so the order
        // from left to right becomes the order from top to bottom.
        EXPECT_EQ(buttons[i]->geometry(), QRect(0, 80 * i, 400, 80));
    }
    // Every alert button shows its top line.
    EXPECT_EQ(buttons[0]->separatorColor().alpha(), qRound(0.2 * 255));
    delete alert;
}

TEST_F(AlertTest, ClosureRunsWhileTheAlertIsStillPresentedThenItFadesOut)
{
    // The QPointer turns null when the alert is destroyed, which lets the test tell a dismissed
    // alert from a deleted one without touching freed memory.
    QPointer<PDLAlertController> alert = new PDLAlertController(QStringLiteral("DELETE"), QString());
    // Three outcomes have to be told apart: the closure did not run (empty), it ran after the
    // dismissal (false), or it ran before it (true).
    std::optional<bool> presentedDuringClosure;
    auto* remove = new PDLAlertAction(QStringLiteral("Delete"), PDLAlertActionStyle::destructive,
                                      [&] { presentedDuringClosure = alert->isPresented(); });
    alert->addAction(remove);
    alert->addAction(new PDLAlertAction(QStringLiteral("Cancel"), PDLAlertActionStyle::cancel));
    alert->present(&host, true);
    // Moves the test clock on after the animated presentation, so that the click does not land at
    // its very start.
    clock().advance(0.3);

    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(presentedDuringClosure, std::optional<bool>(true));
    // An assertion, because the next lines dereference the pointer. The click may dismiss the
    // alert but must not destroy it yet.
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->isPresented());
    EXPECT_FALSE(alert->isHidden()); // the cross-dissolve is still running
    // Removal takes two steps. The fade runs on the test clock and has to reach its end first,
    // then flushDeletes() carries out the pending deletion.
    clock().advance(0.3);
    flushDeletes();
    EXPECT_FALSE(alert);
}

TEST_F(AlertTest, ButtonWithoutClosureOnlyDismisses)
{
    QPointer<PDLAlertController> alert = new PDLAlertController(QString(), QStringLiteral("Import image first!"));
    auto* ok = new PDLAlertAction(QStringLiteral("Ok"), PDLAlertActionStyle::cancel);
    alert->addAction(ok);
    alert->present(&host, false);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(alert->isPresented());
    EXPECT_EQ(alert->animator, nullptr); // no gravity unless asked
}

TEST_F(AlertTest, BackdropTapDismissesOnlyWhenAllowed)
{
    // The disallowed case comes first. There the alert is still up after the backdrop tap, which
    // makes the extra click on the card meaningful.
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        auto* alert = new PDLAlertController(QStringLiteral("PASTE"), QStringLiteral("Create New Project?"));
        alert->dismissWithBackgroudTouch = allowed;
        alert->addAction(new PDLAlertAction(QStringLiteral("Continue"), PDLAlertActionStyle::normal));
        alert->present(&host, false);
        // QTest sends the click straight to the widget it is given. The backdrop has to be named
        // as the target, and the point near its corner keeps clear of the card.
        QTest::mouseClick(alert->alertMaskBackground, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(alert->isPresented(), !allowed);
        // A click on the card itself never dismisses.
        if (!allowed) {
            // Qt passes a mouse event that a widget ignores on to its parent. This click would
            // therefore show a tap leaking through the card to whatever handles backdrop taps.
            QTest::mouseClick(alert->alertView, Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_TRUE(alert->isPresented());
        }
        delete alert;
    }
}

TEST_F(AlertTest, GravityDismissalStartsTheFall)
{
    auto* alert = new PDLAlertController(QStringLiteral("T"), QString());
    // Gravity is opt-in and has to be set before the dismissal. The same click without this flag
    // leaves animator null, as the test for a button without a closure checks.
    alert->gravityDismissAnimation = true;
    auto* ok = new PDLAlertAction(QStringLiteral("Ok"), PDLAlertActionStyle::cancel);
    alert->addAction(ok);
    alert->present(&host, false);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_NE(alert->animator, nullptr);
    // The clock has not moved since the click, so the alert is destroyed with its fall barely
    // begun.
    delete alert;
}

// Which button a key presses: each row's buttons by style, the key, and the
// button whose closure runs (-1: none, and the alert stays).
struct AlertKeyCase {
    const char* name;
    QList<PDLAlertActionStyle> buttons;
    Qt::Key key;
    int pressed;
};

TEST_F(AlertTest, EscapePressesTheCancelButtonAndReturnTheOneDefaultButton)
{
    using S = PDLAlertActionStyle;
    // Escape goes to the cancel button, and among several buttons without one it does nothing.
    // Return goes to the button that is not cancel, provided there is exactly one: beside Cancel,
    // Delete at index 0 is pressed, but with both a normal and a destructive button the choice is
    // open and the result is -1. A lone button takes Return whatever its style.
    const AlertKeyCase cases[] = {
        {"Escape on a lone OK", {S::cancel}, Qt::Key_Escape, 0},
        {"Return on a lone OK", {S::cancel}, Qt::Key_Return, 0},
        {"Enter on a lone normal button", {S::normal}, Qt::Key_Enter, 0},
        {"Escape on Delete beside Cancel", {S::destructive, S::cancel}, Qt::Key_Escape, 1},
        {"Return on Delete beside Cancel", {S::destructive, S::cancel}, Qt::Key_Return, 0},
        {"Return on Cancel beside Save", {S::cancel, S::normal}, Qt::Key_Return, 1},
        {"Escape with no cancel among several", {S::normal, S::normal}, Qt::Key_Escape, -1},
        {"Return with two to choose from", {S::normal, S::destructive, S::cancel}, Qt::Key_Return, -1},
    };
    for (const AlertKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* alert = new PDLAlertController(QStringLiteral("T"), QString());
        // A pressed button dismisses the alert, and flushDeletes() may then destroy it. Deleting
        // through this pointer covers both endings: it is null if the alert has gone, and deleting
        // null does nothing, while an alert that stayed up is freed here.
        QPointer<PDLAlertController> alive(alert);
        int ran = -1;
        for (int i = 0; i < c.buttons.size(); ++i)
            alert->addAction(new PDLAlertAction(QStringLiteral("B%1").arg(i), c.buttons[i], [&ran, i] { ran = i; }));
        alert->present(&host, false);
        QTest::keyClick(alert, c.key);
        EXPECT_EQ(ran, c.pressed);
        // An expected index of -1 also means the alert has to remain presented, so a key that
        // finds no button must not close it.
        EXPECT_EQ(alert->isPresented(), c.pressed < 0);
        flushDeletes();
        delete alive.data();
    }
}

TEST_F(AlertTest, KeyboardLiftsTheCardByTheOverlapAndPutsItBack)
{
    auto* alert = new PDLAlertController(QStringLiteral("Name"), QString());
    // The callback receives the new field for setup. Its effect is checked at the end of the test
    // through the placeholder text.
    alert->addTextField([](QLineEdit* field) { field->setPlaceholderText(QStringLiteral("Project")); });
    alert->addAction(new PDLAlertAction(QStringLiteral("Ok"), PDLAlertActionStyle::cancel));
    alert->present(&host, false);
    // Read after present(), once the card has its place. The later positions are measured from
    // this frame.
    const QRectF start = alert->cardFrame();

    alert->keyboardWillShow(QRectF(0, 2000, 1000, 300)); // entirely below
    EXPECT_EQ(alert->cardFrame(), start);
    // The keyboard's top edge is set 50 above the card's bottom, so the overlap and the expected
    // lift are both 50. QRectF::bottom() is exactly y plus height, which makes the sum come out
    // even.
    alert->keyboardWillShow(QRectF(0, start.bottom() - 50, 1000, 300));
    EXPECT_DOUBLE_EQ(alert->cardFrame().y(), start.y() - 50);
    // A second notice arrives while the card is already lifted, now overlapping it by 10. If it
    // replaced the stored origin, hiding the keyboard would put the card back at start.y() - 50
    // instead of start.y().
    alert->keyboardWillShow(QRectF(0, alert->cardFrame().bottom() - 10, 1000, 300));
    EXPECT_EQ(alert->tempFrameOrigin, std::optional<QPointF>(start.topLeft())); // the first one is kept
    alert->keyboardWillHide();
    EXPECT_DOUBLE_EQ(alert->cardFrame().y(), start.y());
    EXPECT_FALSE(alert->keyboardHasBeenShown);
    EXPECT_FALSE(alert->tempFrameOrigin.has_value());
    // A notice without a frame gives no overlap to work out, so the card stays where it is.
    alert->keyboardWillShow(std::nullopt);
    EXPECT_DOUBLE_EQ(alert->cardFrame().y(), start.y());
    ASSERT_EQ(alert->textFields.size(), 1);
    EXPECT_EQ(alert->textFields.first()->placeholderText(), QStringLiteral("Project"));
    // The alignment value can also carry vertical flags, so the horizontal part is masked out
    // before comparing.
    EXPECT_EQ(alert->textFields.first()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    delete alert;
}

TEST_F(AlertTest, QuellAlertLooksDifferentAndFollowsTheStack)
{
    QImage thumbnail(64, 64, QImage::Format_ARGB32);
    auto* alert = new QuellAlertController(QString(), QStringLiteral("Modified today"), thumbnail);
    EXPECT_DOUBLE_EQ(alert->alertView->cornerRadius, 10);
    EXPECT_TRUE(alert->alertView->hasShadow());
    EXPECT_FALSE(alert->alertView->clipsToBounds);
    // The backdrop is black at 80 percent opacity: 0.8 * 255 = 204.
    EXPECT_EQ(alert->alertMaskBackground->palette().color(QPalette::Window), QColor(0, 0, 0, 204));
    // The fixed height counts button rows and leaves out the picture and the description: the
    // first two buttons share one row of 80, and the third turns the stack into three rows, 240.
    const double expected[] = {80, 80, 240};
    for (int i = 0; i < 3; ++i) {
        alert->addAction(new QuellAlertAction(QStringLiteral("B"), QuellAlertActionStyle::normal, thumbnail));
        EXPECT_EQ(alert->alertViewHeightConstraint, std::optional<double>(expected[i]));
    }
    EXPECT_FALSE(alert->alertImage->pixmap().isNull());
    EXPECT_EQ(QuellAlertAction().actionStyle, QuellAlertActionStyle::cancel);
    // The default actions of the two families have different raw values, 1 here and 2 for
    // PDLAlertAction, so a style should not be carried from one enum to the other as an integer.
    EXPECT_EQ(int(QuellAlertAction().actionStyle), 1);
    EXPECT_EQ(int(PDLAlertAction().actionStyle), 2);
    QuellAlertAction ok(QStringLiteral("OK"), QuellAlertActionStyle::cancel);
    // Both sides go through QColor's 16-bit storage and round alike. Comparing with the literal
    // 0.7 would fail on that rounding.
    EXPECT_EQ(ok.titleColor().alphaF(), QColor::fromRgbF(1, 1, 1, 0.7f).alphaF());
    EXPECT_EQ(ok.font().pixelSize(), 15);
    delete alert;

    QuellAlertController titled(QStringLiteral("How to import your own sky or layer"), QStringLiteral("Skies"));
    titled.addAction(new QuellAlertAction(QStringLiteral("OK"), QuellAlertActionStyle::cancel));
    // With a title the card has no fixed height, although the stack still keeps its own height of
    // 80.
    EXPECT_FALSE(titled.alertViewHeightConstraint.has_value());
    EXPECT_DOUBLE_EQ(titled.alertStackViewHeightConstraint, 80);
}

TEST_F(AlertTest, TitleLessOptionsShowTheirPictureAndText)
{
    // The projects browser's options: no title, the thumbnail, the date and
    // three icon buttons. Everything must be on screen, inside the card.
    QImage thumbnail(120, 120, QImage::Format_ARGB32);
    // Solid red can be counted in the grab later. The fill is needed because a new QImage starts
    // with undefined pixels, and for the same reason the icons are cleared to transparent so that
    // they add no stray colour.
    thumbnail.fill(QColor(255, 0, 0));
    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    auto* alert = new QuellAlertController(QString(), QStringLiteral("Dec 16, 2026 at 7:45 AM"), thumbnail);
    for (const char* title : {"Duplicate", "Delete", "Cancel"})
        alert->addAction(new QuellAlertAction(QString::fromLatin1(title), QuellAlertActionStyle::normal, icon));
    alert->present(&host, false);
    // grab() renders the host even though it has not been shown. RGB32 has no alpha channel, so
    // the pixel tests below read plain opaque colours.
    const QImage grab = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect card = alert->alertView->geometry();
    // The loops below index the grab with the card's coordinates, so the test stops here if the
    // card reaches outside the picture.
    ASSERT_TRUE(QRect(QPoint(0, 0), grab.size()).contains(card));

    // The picture: red pixels inside the card, above the buttons.
    const int stackTop = card.top() + alert->alertActionStackView->y();
    int red = 0;
    for (int y = card.top(); y < stackTop; ++y)
        for (int x = card.left(); x < card.right(); ++x) {
            const QColor c = grab.pixelColor(x, y);
            // Adds 1 for each pixel that counts as red. The thresholds leave room for blended
            // edges where the picture has been scaled.
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    // The source has 14400 pixels, but the header may show it smaller, so an area worth 60 by 60
    // is enough.
    EXPECT_GT(red, 60 * 60) << "the header picture is not on screen";

    // The date: light text pixels between the picture and the buttons.
    const QRect text = alert->alertDescription->geometry().translated(card.topLeft());
    // A collapsed label would leave the loop below nothing to scan. Stopping here separates a
    // label without height from one whose text is not visible.
    ASSERT_GT(text.height(), 0);
    int light = 0;
    // The rows are limited to the part between the card's top and the stack, so the light button
    // titles cannot be counted as description text.
    for (int y = std::max(text.top(), card.top()); y <= std::min(text.bottom(), stackTop - 1); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            light += qGray(grab.pixel(x, y)) > 120;
    EXPECT_GT(light, 20) << "the description is not on screen";
    delete alert;
}

// ---- share dialog ----

PDLShareController* makeMenu(int rows, const std::function<void(int)>& tapped = {})
{
    // The caller has to delete the menu or dismiss it. Title, text and picture are all empty, so
    // the card's height comes from its rows alone.
    auto* menu = new PDLShareController(QString(), QString(), QImage(), PDLShareControllerStyle::alternate);
    const std::pair<const char*, PDLShareActionStyle> items[] = {
        {"EXPORT PHOTO", PDLShareActionStyle::save},
        {"EXPORT TIMELAPSE", PDLShareActionStyle::video},
        {"SAVE TO PHOTOS APP", PDLShareActionStyle::save},
        {"COPY TO CLIPBOARD", PDLShareActionStyle::copy},
        {"CANCEL", PDLShareActionStyle::done},
    };
    // Any count other than 4 builds all five items, since -1 matches no index.
    const int skip = rows == 4 ? 1 : -1; // four rows: no timelapse
    for (int i = 0; i < 5; ++i) {
        if (i == skip)
            continue;
        // The closure reports the index in the item table, not the row on screen: in a four-row
        // menu CANCEL is the fourth row but reports 4. The callback is copied into each closure,
        // so it stays valid after makeMenu() returns, and an empty one is skipped.
        menu->addAction(new PDLShareAction(QString::fromLatin1(items[i].first), items[i].second, [tapped, i] {
            if (tapped)
                tapped(i);
        }));
    }
    return menu;
}

TEST_F(AlertTest, ShareMenuIsFourHundredWideAndEightyPerRow)
{
    for (int rows : {4, 5}) {
        SCOPED_TRACE(rows);
        PDLShareController* menu = makeMenu(rows);
        EXPECT_DOUBLE_EQ(menu->alertViewWidthConstraint, 400);
        EXPECT_EQ(menu->stackAxis(), AlertControllerBase::StackAxis::vertical);
        EXPECT_EQ(menu->alertViewHeightConstraint, std::optional<double>(80.0 * rows));
        menu->present(&host, false);
        // The size can be compared exactly, 320 or 400 high, because no title or description adds
        // to the rows.
        EXPECT_EQ(menu->alertView->size(), QSize(400, 80 * rows));
        delete menu;
    }
}

TEST_F(AlertTest, ShareRowsSeparatorsAndIcons)
{
    PDLShareController* menu = makeMenu(5);
    const QList<QWidget*> rows = menu->arrangedSubviews();
    ASSERT_EQ(rows.size(), 5);
    // The top row hides its separator, having no row above it to be set apart from. The casts are
    // unchecked and hold because makeMenu() adds nothing but PDLShareAction rows.
    EXPECT_EQ(static_cast<PDLShareAction*>(rows[0])->separatorColor().alpha(), 0);
    for (int i = 1; i < 5; ++i)
        EXPECT_GT(static_cast<PDLShareAction*>(rows[i])->separatorColor().alpha(), 0);
    EXPECT_DOUBLE_EQ(static_cast<PDLShareAction*>(rows[3])->separatorHeight(), 1);
    EXPECT_DOUBLE_EQ(static_cast<PDLShareAction*>(rows[4])->separatorHeight(), 2); // CANCEL
    delete menu;

    EXPECT_EQ(PDLShareAction().actionStyle, PDLShareActionStyle::done);
    EXPECT_EQ(PDLShareAction::iconName(PDLShareActionStyle::check),
              PDLShareAction::iconName(PDLShareActionStyle::checkAlternate));
    EXPECT_EQ(PDLShareAction::iconName(PDLShareActionStyle::standard),
              PDLShareAction::iconName(PDLShareActionStyle::save));
    EXPECT_EQ(PDLShareAction::iconName(PDLShareActionStyle::copy), QStringLiteral("smallCopyIcon"));
    // Goes through the raw style values 0 to 9, of which 6, 7 and 9 use the thick separator.
    // Renumbering the enum breaks this check even if the look is unchanged.
    for (int style = 0; style <= 9; ++style) {
        const auto s = PDLShareActionStyle(style);
        EXPECT_EQ(PDLShareAction::usesBigSeparator(s), style == 6 || style == 7 || style == 9);
        EXPECT_FALSE(PDLShareAction::icon(s).isNull());
    }
}

TEST_F(AlertTest, ShareRowRunsItsClosureAndClosesAtOnce)
{
    QList<int> tapped;
    // The closure captures this pointer by reference, so it sees the menu assigned after
    // makeMenu() returns. It first runs at the click, well after that assignment.
    QPointer<PDLShareController> menu = makeMenu(5, [&](int i) {
        tapped.append(i);
        EXPECT_TRUE(menu->isPresented());
    });
    menu->present(&host, false);
    QTest::mouseClick(static_cast<QAbstractButton*>(menu->arrangedSubviews()[3]), Qt::LeftButton);
    // The list holds the single entry 3. With all five rows present, row and item index agree, so
    // this is COPY TO CLIPBOARD, tapped once.
    EXPECT_EQ(tapped, QList<int>{3});
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isHidden()); // no cross-dissolve
    flushDeletes();
    EXPECT_FALSE(menu);
}

TEST_F(AlertTest, ShareBackdropTapAndEscapeDismissWithTheCrossDissolve)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        int taps = 0;
        // Counts taps on any row. Escape in a share menu closes it without running CANCEL's
        // closure, unlike an alert, where it presses the cancel button.
        QPointer<PDLShareController> menu = makeMenu(4, [&](int) { ++taps; });
        EXPECT_TRUE(menu->dismissWithBackgroudTouch);
        menu->present(&host, false);
        if (escape)
            QTest::keyClick(menu, Qt::Key_Escape);
        else
            QTest::mouseClick(menu->alertMaskBackground, Qt::LeftButton, {}, QPoint(3, 3));
        // The menu stops being presented at once but stays visible while it fades. Hiding then
        // follows the clock, and deletion follows flushDeletes().
        EXPECT_FALSE(menu->isPresented());
        EXPECT_FALSE(menu->isHidden());
        EXPECT_EQ(taps, 0);
        clock().advance(0.3);
        EXPECT_TRUE(menu->isHidden());
        EXPECT_EQ(menu->animator, nullptr);
        flushDeletes();
        EXPECT_FALSE(menu);
    }
    EXPECT_EQ(PDLShareController::escapeKeyCommand(), QKeySequence(Qt::Key_Escape));
}

} // namespace

namespace {

// An alert with a text field takes typing in it at once, and the empty field
// shows where it is on the dark card.
TEST_F(AlertTest, ATextFieldHasTheFocusAndShowsOnTheCard)
{
    auto* alert = new PDLAlertController(QStringLiteral("Add Idea"), QString());
    QLineEdit* field = alert->addTextField();
    alert->addAction(new PDLAlertAction(QStringLiteral("Cancel"), PDLAlertActionStyle::cancel));
    alert->addAction(new PDLAlertAction(QStringLiteral("Save"), PDLAlertActionStyle::normal));
    host.show();
    alert->present(&host, false);
    // Asks the host for its own focus widget, because the application-wide one depends on the
    // window being active, which a test run cannot count on.
    EXPECT_EQ(host.focusWidget(), field) << "typing does not go to the field";

    const QImage card = alert->alertView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grab covers just the card, so the field's position is mapped into the card. The
    // intersection keeps every pixel read inside the image.
    const QRect area = QRect(field->mapTo(alert->alertView, QPoint(0, 0)), field->size()).intersected(card.rect());
    ASSERT_FALSE(area.isEmpty());
    // The two start at opposite extremes so that the first pixel sets both. A field painted in one
    // flat colour ends with a difference of 0 and fails the check for more than 20.
    int lightest = 0;
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            lightest = std::max(lightest, qGray(card.pixel(x, y)));
            darkest = std::min(darkest, qGray(card.pixel(x, y)));
        }
    EXPECT_GT(lightest - darkest, 20) << "the empty field is the card's colour throughout";

    // Typed text lands in the field.
    QTest::keyClicks(field, QStringLiteral("misty harbour"));
    EXPECT_EQ(field->text(), QStringLiteral("misty harbour"));
    delete alert;
}

} // namespace
