// The drop confirmation over the canvas and the import menu, as a reviewer
// sees them: each is grabbed from the editor's window and saved under
// <build>/screenshots; the card's pixels are checked against the picture
// without it.
#include "support/ImageProbes.h"
#include "DragSupport.h"
#include "DropFixture.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Presenter.h"
#include "widgets/controls/ToolIconButton.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QUrl>

using namespace drop_test;

namespace {

using testing_support::meanColour;

int brightness(const QColor& c) { return c.red() + c.green() + c.blue(); }

QString shotPath(const char* name)
{
    const QString dir = QStringLiteral(VISTALOOM_GRAB_DIR);
    QDir().mkpath(dir);
    return dir + QStringLiteral("/%1_%2.png").arg(QLatin1String(name), QGuiApplication::platformName());
}

class DropGrab : public DropFixture {
protected:
    void SetUp() override
    {
        DropFixture::SetUp();
        // Presented screens are shown, so that the grab holds them.
        recorder.reset();
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        clock().advance(1.0);
        QCoreApplication::processEvents();
    }

    QImage shot() { return editor->window()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

TEST_F(DropGrab, theDropConfirmationOverTheCanvas)
{
    const QImage before = shot();
    const QString path = writeFile(QStringLiteral("harbour.png"), encoded(picture(640, 480, Qt::darkCyan), "PNG"));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    const QPoint point = editorPointOverCanvas(QPointF(120, 100));
    ASSERT_EQ(dragAndDrop(std::unique_ptr<QMimeData>(data), editor.get(), point), Qt::CopyAction);
    clock().runPending();
    // The alert fades in over 0.3 s.
    clock().advance(0.5);
    QCoreApplication::processEvents();

    AlertControllerBase* ask = alert();
    ASSERT_NE(ask, nullptr);
    ASSERT_TRUE(ask->isVisible());
    const QImage after = shot();
    ASSERT_TRUE(after.save(shotPath("drop_confirmation")));

    const QRect card = ask->alertView->geometry().translated(ask->mapTo(editor->window(), QPoint(0, 0)));
    ASSERT_TRUE(after.rect().contains(card.center()));
    // The dark card with its title and buttons covers the canvas there.
    const QRect middle(card.center() - QPoint(40, 10), QSize(80, 20));
    EXPECT_NE(meanColour(after, middle), meanColour(before, middle));
    EXPECT_TRUE(ask->alertTitle->isVisible());
    // Around the card the editor shows through the backdrop, darker than before.
    const QRect beside(QPoint(10, after.height() / 2 - 20), QSize(40, 40));
    EXPECT_LE(brightness(meanColour(after, beside)), brightness(meanColour(before, beside)));
}

TEST_F(DropGrab, theImportMenu)
{
    const QImage before = shot();
    platform::ui::ActionSheetRecorder sheets;
    editor->sceneImportIcon->click();
    clock().advance(0.5);
    QCoreApplication::processEvents();
    ASSERT_EQ(sheets.presented.size(), 1);
    platform::ui::ActionSheet* menu = sheets.presented.first().sheet;
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    const QImage after = shot();
    ASSERT_TRUE(after.save(shotPath("import_menu")));

    for (int i = 0; i < 3; ++i) {
        QWidget* button = menu->buttonFor(i);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        const QRect onScreen(button->mapTo(editor->window(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(after.rect().contains(onScreen)) << i;
        EXPECT_NE(meanColour(after, onScreen), meanColour(before, onScreen)) << i;
    }
}
