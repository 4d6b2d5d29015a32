// The explore screen's pager over its store's rows, covering the screen as
// the explore screen shows it: the first picture is the selected row's,
// whatever the list holds at its index; the arrows stop at both ends; "Try
// this" stores the prompt, lets the owner take it and only then closes the
// pager through the presenter's dismiss action; close only closes.
#include "ai/image/KestruneUser.h"
#include "browse/explore/ExploreDocumentStore.h"
#include "browse/explore/ExploreImageView.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::ui::Presenter;

namespace {

QImage solid(QColor colour)
{
    QImage image(30, 40, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

ExploreGalleryRow row(int i, const QString& prompt, QColor colour)
{
    auto image = std::make_shared<ExploreGalleryImage>();
    image->setI(i);
    image->setPrompt(prompt);
    image->setIcon(solid(colour));
    return image;
}

class ExploreImagePagerTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        KestruneUser::resetShared();
        rows = {row(0, QStringLiteral("a glass city"), Qt::cyan), row(1, QStringLiteral("a paper boat"), Qt::yellow),
                row(2, QStringLiteral("a neon alley"), Qt::magenta)};
        window.resize(1400, 1000);
        window.show();
    }
    void TearDown() override
    {
        Presenter::dismiss(&window, false);
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KestruneUser::resetShared();
    }

    // Covers the window with the pager the way the explore screen does; its
    // dismiss action clears the screen's flag and ends the cover.
    ExploreImageView* cover(const ExploreGalleryRow& selected)
    {
        isShowingProject = true;
        auto* pager = new ExploreImageView([this] { recreated << KestruneUser::shared().lastPrompt; },
                                           selected ? selected->i() : 0, selected, rows);
        QPointer<ExploreImageView> guard(pager);
        pager->dismiss = [this, guard] {
            dismissalsWhenRecreated = recreated.size();
            isShowingProject = false;
            if (guard)
                Presenter::dismiss(guard, true);
        };
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::fullScreen;
        Presenter::present(pager, &window, options);
        clock().runAll();
        // Lay the pager out as the event loop would.
        QCoreApplication::sendPostedEvents();
        return pager;
    }

    QWidget window;
    platform::ui::PresentationRecorder recorder{true};
    QList<ExploreGalleryRow> rows;
    bool isShowingProject = false;
    QStringList recreated;
    qsizetype dismissalsWhenRecreated = -1;
};

TEST_F(ExploreImagePagerTest, OpensOnTheSelectedRowWhateverTheListHoldsAtItsIndex)
{
    // A selected row of an older rebuild: its index points at another row.
    const ExploreGalleryRow selected = row(1, QStringLiteral("a stale selection"), Qt::darkGreen);
    ExploreImageView* pager = cover(selected);
    EXPECT_EQ(pager->imageIndex, 1);
    EXPECT_EQ(pager->prompt, QStringLiteral("a stale selection"));
    EXPECT_EQ(pager->image, solid(Qt::darkGreen));
    QTest::mouseClick(pager->rightArrow(), Qt::LeftButton);
    EXPECT_EQ(pager->prompt, QStringLiteral("a neon alley"));
    EXPECT_EQ(pager->image, solid(Qt::magenta));
}

TEST_F(ExploreImagePagerTest, TheArrowsStopAtBothEnds)
{
    struct Row {
        const char* name;
        int start;
        bool next;
    };
    for (const Row& r : {Row{"left on the first", 0, false}, Row{"right on the last", 2, true}}) {
        SCOPED_TRACE(r.name);
        ExploreImageView* pager = cover(rows[r.start]);
        QTest::mouseClick(r.next ? pager->rightArrow() : pager->leftArrow(), Qt::LeftButton);
        EXPECT_EQ(pager->imageIndex, r.start);
        EXPECT_EQ(pager->prompt, rows[r.start]->prompt());
        EXPECT_EQ(pager->image, rows[r.start]->icon());
        Presenter::dismiss(pager, false);
        clock().runAll();
    }
}

TEST_F(ExploreImagePagerTest, TryThisHandsThePromptOnBeforeThePagerClosesItself)
{
    ExploreImageView* pager = cover(rows[0]);
    QTest::mouseClick(pager->rightArrow(), Qt::LeftButton);
    QTest::mouseClick(pager->tryThisButton(), Qt::LeftButton);
    EXPECT_EQ(recreated, QStringList{QStringLiteral("a paper boat")});
    EXPECT_EQ(KestruneUser::shared().lastPrompt, QStringLiteral("a paper boat"));
    EXPECT_TRUE(KestruneUser::shared().updatePrompt);
    EXPECT_EQ(dismissalsWhenRecreated, 1) << "the owner had the prompt before the pager closed";
    EXPECT_FALSE(isShowingProject);
    clock().runAll();
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_EQ(recorder.dismissals[0].className, QStringLiteral("ExploreImageView"));
}

TEST_F(ExploreImagePagerTest, CloseOnlyCloses)
{
    ExploreImageView* pager = cover(rows[2]);
    QTest::mouseClick(pager->closeButton(), Qt::LeftButton);
    clock().runAll();
    EXPECT_FALSE(isShowingProject);
    EXPECT_TRUE(recreated.isEmpty());
    EXPECT_FALSE(KestruneUser::shared().updatePrompt);
    ASSERT_EQ(recorder.dismissals.size(), 1);
}

} // namespace
