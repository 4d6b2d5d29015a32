// The alert sheet: its form by style and idiom, where each form shows,
// answering it by button, by Escape and by a click beside it, and recording.
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Presenter.h"

#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

using Style = ActionSheet::Style;
using Form = ActionSheet::Form;
using ActionStyle = ActionSheet::ActionStyle;

class ActionSheetTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        window.resize(1000, 700);
        anchor = new QPushButton("Blend", &window);
        anchor->setGeometry(600, 100, 80, 30);
        window.show();
    }
    void TearDown() override
    {
        Presenter::dismiss(&window, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A sheet with two default actions and a cancel, counting what runs.
    ActionSheet* makeSheet(Style style)
    {
        auto* sheet = new ActionSheet(QStringLiteral("Import Layer"), QStringLiteral("Choose a source"), style);
        sheet->addAction("Photos", ActionStyle::defaultStyle, [this] { ran.append("Photos"); });
        sheet->addAction("Cancel", ActionStyle::cancel, [this] { ran.append("Cancel"); });
        sheet->addAction("Files", ActionStyle::defaultStyle, [this] { ran.append("Files"); });
        sheet->setTint(Qt::white);
        return sheet;
    }

    QWidget window;
    QPushButton* anchor = nullptr;
    QStringList ran;
    ActionSheetRecorder recorder;
};

TEST_F(ActionSheetTest, FormFollowsStyleAndIdiom)
{
    struct Row {
        Style style;
        DeviceIdiom idiom;
        Form form;
    };
    const Row rows[] = {
        {Style::alert, DeviceIdiom::pad, Form::alert},
        {Style::alert, DeviceIdiom::phone, Form::alert},
        {Style::alert, DeviceIdiom::mac, Form::alert},
        {Style::actionSheet, DeviceIdiom::pad, Form::popover},
        {Style::actionSheet, DeviceIdiom::phone, Form::bottomSheet},
        {Style::actionSheet, DeviceIdiom::mac, Form::bottomSheet},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ActionSheet::formFor(row.style, row.idiom), row.form) << int(row.style) << "/" << int(row.idiom);
}

TEST_F(ActionSheetTest, EachFormShowsWhereItBelongs)
{
    struct Row {
        const char* label;
        Style style;
        DeviceIdiom idiom;
        Form form;
        PresentationStyle presentation;
    };
    const Row rows[] = {
        {"alert on the pad", Style::alert, DeviceIdiom::pad, Form::alert, PresentationStyle::formSheet},
        {"sheet on the pad", Style::actionSheet, DeviceIdiom::pad, Form::popover, PresentationStyle::popover},
        {"sheet on the phone", Style::actionSheet, DeviceIdiom::phone, Form::bottomSheet,
         PresentationStyle::overFullScreen},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ScopedIdiomOverride idiom(row.idiom);
        PresentationRecorder presentations(true);
        ActionSheet* sheet = makeSheet(row.style);
        sheet->present(&window, anchor);
        ASSERT_EQ(presentations.presentations.size(), 1);
        EXPECT_EQ(presentations.presentations.first().style, row.presentation);
        ASSERT_FALSE(recorder.presented.isEmpty());
        const ActionSheetRecord& record = recorder.presented.last();
        EXPECT_EQ(record.form, row.form);
        EXPECT_EQ(record.title, QString("Import Layer"));
        EXPECT_EQ(record.message, QString("Choose a source"));
        EXPECT_EQ(record.actionTitles, (QStringList{"Photos", "Cancel", "Files"}));
        EXPECT_EQ(record.actionStyles[1], ActionStyle::cancel);
        EXPECT_EQ(record.tint, QColor(Qt::white));
        EXPECT_EQ(record.sheet, sheet);

        const QRect shown(sheet->mapTo(&window, QPoint(0, 0)), sheet->size());
        switch (row.form) {
        case Form::alert:
            EXPECT_EQ(shown.width(), ActionSheet::alertWidth);
            EXPECT_EQ(shown.center().x(), window.rect().center().x());
            EXPECT_NEAR(shown.center().y(), window.rect().center().y(), 1);
            EXPECT_TRUE(sheet->buttonFor(1));
            break;
        case Form::popover:
            EXPECT_EQ(record.anchor, anchor);
            EXPECT_EQ(shown.top(), anchor->geometry().bottom() + 1);
            EXPECT_EQ(shown.center().x(), anchor->geometry().center().x());
            // Leaving the popover is the cancel; it has no button.
            EXPECT_FALSE(sheet->buttonFor(1));
            break;
        case Form::bottomSheet: {
            EXPECT_EQ(shown, window.rect());
            QWidget* last = sheet->buttonFor(1);
            ASSERT_TRUE(last);
            // The cancel row is the lowest, just above the bottom margin.
            EXPECT_EQ(last->mapTo(&window, QPoint(0, last->height())).y(), window.height() - 8);
            EXPECT_LE(last->width(), ActionSheet::bottomSheetMaxWidth);
            break;
        }
        }
        // Rows: the default actions in order, then the cancel.
        QWidget* photos = sheet->buttonFor(0);
        QWidget* files = sheet->buttonFor(2);
        ASSERT_TRUE(photos && files);
        EXPECT_LT(photos->mapTo(&window, QPoint()).y(), files->mapTo(&window, QPoint()).y());
        if (QWidget* cancel = sheet->buttonFor(1)) {
            EXPECT_LT(files->mapTo(&window, QPoint()).y(), cancel->mapTo(&window, QPoint()).y());
        }
        Presenter::dismiss(&window, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ActionSheetTest, ACardWithoutTitleIsAsTallAsItsRows)
{
    // Rows of 52 points: two in the popover (no cancel row), three at the bottom.
    const std::pair<DeviceIdiom, int> cases[] = {{DeviceIdiom::pad, 2}, {DeviceIdiom::phone, 3}};
    for (const auto& [idiomValue, rows] : cases) {
        SCOPED_TRACE(rows);
        ScopedIdiomOverride idiom(idiomValue);
        auto* sheet = new ActionSheet(std::nullopt, std::nullopt, Style::actionSheet);
        sheet->addAction("Normal");
        sheet->addAction("Screen");
        sheet->addAction("Cancel", ActionStyle::cancel);
        sheet->present(&window, anchor);
        QWidget* first = sheet->buttonFor(0);
        ASSERT_TRUE(first);
        QWidget* card = first->parentWidget();
        EXPECT_EQ(card->height(), rows * 52);
        EXPECT_EQ(first->height(), 52);
        EXPECT_TRUE(first->isVisible());
        EXPECT_TRUE(window.rect().contains(QRect(first->mapTo(&window, QPoint()), first->size())));
        if (idiomValue == DeviceIdiom::pad) {
            EXPECT_EQ(sheet->height(), rows * 52);
            EXPECT_EQ(sheet->mapTo(&window, QPoint()).y(), anchor->geometry().bottom() + 1);
        }
        Presenter::dismiss(&window, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ActionSheetTest, ClickingAnActionDismissesThenRunsItOnce)
{
    ScopedIdiomOverride idiom(DeviceIdiom::phone);
    QPointer<ActionSheet> sheet = makeSheet(Style::actionSheet);
    sheet->present(&window);
    QWidget* files = sheet->buttonFor(2);
    ASSERT_TRUE(files);
    QTest::mouseClick(files, Qt::LeftButton);
    EXPECT_TRUE(ran.isEmpty()) << "the handler waits for the dismissal";
    EXPECT_FALSE(Presenter::isPresented(sheet));
    EXPECT_FALSE(sheet->triggerAction(0)) << "answered already";
    clock().runPending();
    EXPECT_EQ(ran, QStringList{"Files"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
}

TEST_F(ActionSheetTest, EscapeActsAsCancelInEveryForm)
{
    const std::pair<Style, DeviceIdiom> cases[] = {
        {Style::alert, DeviceIdiom::pad},
        {Style::actionSheet, DeviceIdiom::pad},
        {Style::actionSheet, DeviceIdiom::phone},
    };
    for (const auto& [style, idiomValue] : cases) {
        SCOPED_TRACE(int(style) * 10 + int(idiomValue));
        ran.clear();
        ScopedIdiomOverride idiom(idiomValue);
        ActionSheet* sheet = makeSheet(style);
        sheet->present(&window, anchor);
        // Escape reaches the sheet from its focused row, as a key press would.
        QWidget* row = sheet->buttonFor(0);
        ASSERT_TRUE(row);
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Escape);
        clock().runPending();
        EXPECT_EQ(ran, QStringList{"Cancel"});
        EXPECT_FALSE(Presenter::topmostPresented(&window));
    }
}

TEST_F(ActionSheetTest, AlertsTakeEscapeAndReturnAndAPopoverWithoutCancelJustCloses)
{
    struct Case {
        const char* name;
        QStringList defaults;
        bool withCancel;
        Qt::Key key;
        QString taken;  // empty: the alert stays
    };
    const Case cases[] = {
        {"OK alone, Escape", {"OK"}, false, Qt::Key_Escape, "OK"},
        {"OK alone, Return", {"OK"}, false, Qt::Key_Return, "OK"},
        {"OK alone, Enter", {"OK"}, false, Qt::Key_Enter, "OK"},
        {"Delete and Cancel, Return", {"Delete"}, true, Qt::Key_Return, "Delete"},
        {"Delete and Cancel, Escape", {"Delete"}, true, Qt::Key_Escape, "Cancel"},
        {"two choices, Return", {"Files", "Photos"}, false, Qt::Key_Return, ""},
        {"two choices, Escape", {"Files", "Photos"}, false, Qt::Key_Escape, ""},
        {"two choices and Cancel, Return", {"Files", "Photos"}, true, Qt::Key_Return, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        auto* alert = new ActionSheet(QStringLiteral("Title"), std::nullopt, Style::alert);
        for (const QString& title : c.defaults)
            alert->addAction(title, ActionStyle::defaultStyle, [this, title] { ran.append(title); });
        if (c.withCancel)
            alert->addAction("Cancel", ActionStyle::cancel, [this] { ran.append("Cancel"); });
        alert->present(&window);
        QWidget* row = alert->buttonFor(0);
        ASSERT_TRUE(row);
        row->setFocus();
        QTest::keyClick(row, c.key);
        clock().runPending();
        if (c.taken.isEmpty()) {
            EXPECT_TRUE(Presenter::isPresented(alert));
            EXPECT_TRUE(ran.isEmpty());
            Presenter::dismiss(alert, false);
            clock().runPending();
        } else {
            EXPECT_FALSE(Presenter::isPresented(alert));
            EXPECT_EQ(ran, QStringList{c.taken});
        }
    }

    ran.clear();
    ScopedIdiomOverride idiom(DeviceIdiom::pad);
    auto* menu = new ActionSheet(std::nullopt, std::nullopt, Style::actionSheet);
    menu->addAction("Normal", ActionStyle::defaultStyle, [this] { ran.append("Normal"); });
    menu->present(&window, anchor);
    QTest::keyClick(menu, Qt::Key_Escape);
    clock().runPending();
    EXPECT_FALSE(Presenter::isPresented(menu));
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(ActionSheetTest, AClickBesideThePopoverOrOnTheDimAreaCancels)
{
    {
        ScopedIdiomOverride idiom(DeviceIdiom::pad);
        ActionSheet* sheet = makeSheet(Style::actionSheet);
        sheet->present(&window, anchor);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 650));
        clock().runPending();
        EXPECT_FALSE(Presenter::isPresented(sheet));
        EXPECT_EQ(ran, QStringList{"Cancel"});
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        ran.clear();
        ScopedIdiomOverride idiom(DeviceIdiom::phone);
        ActionSheet* sheet = makeSheet(Style::actionSheet);
        sheet->present(&window);
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(20, 20));
        clock().runPending();
        EXPECT_EQ(ran, QStringList{"Cancel"});
    }
}

TEST_F(ActionSheetTest, ASheetOverAPresentedScreenStacksAboveIt)
{
    ScopedIdiomOverride idiom(DeviceIdiom::pad);
    auto* panel = new QWidget;
    PresentationOptions popover;
    popover.style = PresentationStyle::popover;
    popover.sourceWidget = anchor;
    Presenter::present(panel, &window, popover);
    QPushButton* row = new QPushButton("row", panel);
    row->setGeometry(10, 10, 100, 30);
    row->show();

    ActionSheet* sheet = makeSheet(Style::actionSheet);
    sheet->present(panel, row);
    EXPECT_EQ(Presenter::topmostPresented(&window), sheet);
    sheet->triggerAction("Photos");
    clock().runPending();
    EXPECT_EQ(ran, QStringList{"Photos"});
    EXPECT_TRUE(Presenter::isPresented(panel)) << "only the sheet goes";
}

} // namespace

// A title too long for an alert's row is set smaller so that it shows whole;
// a short one keeps its size.
TEST_F(ActionSheetTest, ALongActionTitleIsSetSmallerToShowWhole)
{
    const QString longTitle = QStringLiteral("Paste Layer from Clipboard");
    auto* alert = new ActionSheet(QStringLiteral("Layers should be square."), std::nullopt, Style::alert);
    alert->addAction(QStringLiteral("Import Layer"), ActionStyle::defaultStyle, [] {});
    alert->addAction(longTitle, ActionStyle::defaultStyle, [] {});
    alert->addAction(QStringLiteral("Cancel"), ActionStyle::cancel, [] {});
    alert->present(&window);
    clock().runPending();
    QApplication::processEvents();
    QAbstractButton* longRow = nullptr;
    QAbstractButton* shortRow = nullptr;
    for (QAbstractButton* button : alert->findChildren<QAbstractButton*>()) {
        if (button->text() == longTitle)
            longRow = button;
        else if (button->text() == QStringLiteral("Import Layer"))
            shortRow = button;
    }
    ASSERT_NE(longRow, nullptr);
    ASSERT_NE(shortRow, nullptr);
    ASSERT_GT(longRow->width(), 0);
    EXPECT_LE(QFontMetrics(longRow->font()).horizontalAdvance(longTitle), longRow->width() - 24)
        << "the title is cut: " << longRow->font().pointSizeF() << " points in a row of " << longRow->width();
    EXPECT_GE(longRow->font().pointSizeF(), 0.75 * 15);
    EXPECT_EQ(shortRow->font().pointSizeF(), 15);
}
