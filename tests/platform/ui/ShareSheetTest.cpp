// The share sheet for each kind of item: a picture and a local file, each
// saved through the export picker, copied to the pasteboard and opened with
// the default application; a file that is not local is never opened.
#include "platform/ui/ShareSheet.h"

#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// The tests drive a share sheet from a button in a real window, with the pasteboard, the file
// picker and the file opener replaced by versions that stay in memory. A test queues the picker's
// answer first, presents a sheet, calls an action on it, and runs the test clock so that deferred
// work is over before the checks. What the sheet asked for is then read back from the picker's
// requests, the pasteboard and the list of opened URLs. The replacements are installed through
// static setters, so they outlive a sheet and have to be removed when each test ends.
class ShareSheetTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        Pasteboard::setGeneralBackend(makeInMemoryPasteboardBackend());
        picker = std::make_shared<ScriptedFilePicker>();
        FilePicker::setOverride(picker);
        // Answering true lets open() report success without starting an application. The lambda
        // holds this fixture, so it must be taken out again before the fixture is destroyed.
        ShareSheet::setFileOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        source = std::make_unique<QWidget>();
        source->resize(800, 600);
        // The window owns the button as its child, so the plain pointer is valid only until source
        // is reset.
        button = new QPushButton(QStringLiteral("share"), source.get());
        button->setGeometry(700, 10, 60, 30);
        source->show();
    }
    void TearDown() override
    {
        // The window goes first and the clock then finishes what is still pending, while the
        // replacements are in place. Were they removed earlier, late work could reach the real
        // picker or pasteboard.
        source.reset();
        clock().runAll();
        ShareSheet::setFileOpener(nullptr);
        FilePicker::setOverride(nullptr);
        Pasteboard::setGeneralBackend(nullptr);
    }

    // Creates the documents folder if needed and returns the full path. The QFile closes when the
    // function returns, so the bytes are on disk before the caller uses the path. A failed open is
    // recorded as a test failure but does not stop the test.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = services().folders().documents() + QLatin1Char('/') + name;
        QDir().mkpath(services().folders().documents());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // One opaque colour in RGB32: PNG is lossless, so the picture read back from a file compares
    // equal once it is converted to the same format.
    static QImage picture()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 90));
        return image;
    }

    // Shared with the FilePicker override, so a test can queue answers and read the requests of
    // the very picker the sheet uses.
    std::shared_ptr<ScriptedFilePicker> picker;
    std::unique_ptr<QWidget> source;
    QPushButton* button = nullptr;
    QList<QUrl> opened;
};

TEST_F(ShareSheetTest, ItOpensAsAPopoverOnItsSourceAndEachActionClosesIt)
{
    PresentationRecorder recorder(true);
    ShareSheet* sheet = ShareSheet::present(ShareItem::picture(picture(), QStringLiteral("Image")), button);
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations[0].style, PresentationStyle::popover);
    EXPECT_EQ(recorder.presentations[0].presenter, button);
    EXPECT_TRUE(Presenter::isPresented(sheet));
    // A real click checks that the button is wired to the copy action; the other tests call the
    // actions directly.
    QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
    // The dismissal is counted only after the clock has run out.
    clock().runAll();
    EXPECT_EQ(recorder.dismissals.size(), 1);
    EXPECT_EQ(Pasteboard::general().image(), picture());
}

TEST_F(ShareSheetTest, APictureIsSavedCopiedAndOpenedAsAPngFile)
{
    const QString destination = services().folders().documents() + QStringLiteral("/chosen.png");
    // Queued before saveTo(), so that the answer is waiting when the picker is asked.
    picker->enqueueAnswer(destination);
    ShareSheet* save = ShareSheet::present(ShareItem::picture(picture(), QStringLiteral("Image")), button);
    save->saveTo();
    clock().runAll();
    ASSERT_EQ(picker->requests().size(), 1);
    EXPECT_EQ(picker->requests()[0].kind, ScriptedFilePicker::Request::Kind::save);
    // The title becomes the file name, "Image" giving Image.png, and the file is written to the
    // temporary folder rather than beside the user's documents.
    EXPECT_TRUE(picker->requests()[0].sourcePath.endsWith(QStringLiteral("/Image.png")));
    EXPECT_TRUE(picker->requests()[0].sourcePath.startsWith(services().folders().temporary()));
    // The export picker copies what it is given: the picture as a PNG file.
    EXPECT_EQ(QImage(picker->requests()[0].sourcePath).convertToFormat(QImage::Format_RGB32), picture());

    // Text goes on first, so copy() is tried on a pasteboard that already holds something else.
    Pasteboard::general().setString(QStringLiteral("before"));
    ShareSheet::present(ShareItem::picture(picture(), QStringLiteral("Image")), button)->copy();
    EXPECT_EQ(Pasteboard::general().image().convertToFormat(QImage::Format_RGB32), picture());

    ShareSheet* open = ShareSheet::present(ShareItem::picture(picture(), QStringLiteral("Image")), button);
    EXPECT_TRUE(open->open());
    ASSERT_EQ(opened.size(), 1);
    // toLocalFile() gives an empty string for a URL that is not local, so this has to hold before
    // the file is read back.
    ASSERT_TRUE(opened[0].isLocalFile());
    EXPECT_EQ(QImage(opened[0].toLocalFile()).convertToFormat(QImage::Format_RGB32), picture());
}

TEST_F(ShareSheetTest, ALocalFileIsSavedItselfCopiedAsItsUrlAndOpened)
{
    // The bytes are no real movie, which is enough because the checks compare only paths and URLs.
    const QString path = writeFile(QStringLiteral("clip.mp4"), QByteArray("movie bytes"));
    const QUrl url = QUrl::fromLocalFile(path);
    const QString destination = services().folders().documents() + QStringLiteral("/exported.mp4");
    picker->enqueueAnswer(destination);
    ShareSheet::present(ShareItem::file(url, QStringLiteral("Video"), QStringLiteral("film")), button)->saveTo();
    clock().runAll();
    ASSERT_EQ(picker->requests().size(), 1);
    // The picker gets the original path itself, whereas a picture has to be written to a temporary
    // file first.
    EXPECT_EQ(picker->requests()[0].sourcePath, path);

    ShareSheet::present(ShareItem::file(url, QStringLiteral("Video"), QStringLiteral("film")), button)->copy();
    // The text is the whole URL with its file scheme, not the bare path.
    EXPECT_EQ(Pasteboard::general().string(), url.toString());
    EXPECT_FALSE(Pasteboard::general().hasImage());

    EXPECT_TRUE(ShareSheet::present(ShareItem::file(url, QStringLiteral("Video"), QStringLiteral("film")), button)->open());
    // Comparing the whole list also proves that the save and the copy before it opened nothing.
    EXPECT_EQ(opened, QList<QUrl>({url}));
}

TEST_F(ShareSheetTest, OnlyExistingLocalFilesAreOpenedOrSaved)
{
    // One URL is refused for not being local, the other because no file was ever written at that
    // path.
    const QList<QUrl> refused = {QUrl(QStringLiteral("http://127.0.0.1:9/clip.mp4")),
                                 QUrl::fromLocalFile(services().folders().documents() + QStringLiteral("/gone.mp4"))};
    for (const QUrl& url : refused) {
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_FALSE(ShareSheet::present(ShareItem::file(url, QStringLiteral("Video"), QStringLiteral("film")), button)->open());
        ShareSheet::present(ShareItem::file(url, QStringLiteral("Video"), QStringLiteral("film")), button)->saveTo();
        clock().runAll();
    }
    EXPECT_TRUE(opened.isEmpty());
    // No answer was queued and none is needed: saveTo() has to give up before it reaches the
    // picker.
    EXPECT_TRUE(picker->requests().isEmpty());
}

} // namespace

// A save whose copy fails (a folder that does not exist, say) says so in one
// alert over the window; a cancelled or finished save shows none.
TEST_F(ShareSheetTest, ASaveWhoseCopyFailsSaysSoInOneAlert)
{
    ActionSheetRecorder alerts;
    const QString missing = services().folders().documents() + QStringLiteral("/no such folder/copy.png");
    struct Case {
        const char* name;
        // A function rather than a value, so each answer is queued in its own turn of the loop and
        // not while the table is built.
        std::function<void()> answer;
        bool alerted;
    };
    const Case cases[] = {
        {"copy fails", [&] { picker->enqueueCopyFailure(missing, QStringLiteral("could not copy")); }, true},
        {"cancelled", [&] { picker->enqueueAnswer(std::nullopt); }, false},
        {"saved", [&] { picker->enqueueAnswer(services().folders().documents() + QStringLiteral("/ok.png")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count below belongs to this save alone.
        alerts.presented.clear();
        c.answer();
        ShareSheet::present(ShareItem::picture(picture(), QStringLiteral("Image")), button)->saveTo();
        clock().runAll();
        ASSERT_EQ(alerts.presented.size(), c.alerted ? 1 : 0);
        if (!c.alerted)
            continue;
        const ActionSheetRecord& alert = alerts.presented.first();
        EXPECT_EQ(alert.title, QStringLiteral("Not Saved"));
        ASSERT_TRUE(alert.message.has_value());
        // The alert shows the path as the platform writes it, with backslashes on Windows, so the
        // expected text is converted too.
        EXPECT_TRUE(alert.message->contains(QDir::toNativeSeparators(missing))) << alert.message->toStdString();
        EXPECT_EQ(alert.actionTitles, QStringList{QStringLiteral("OK")});
        // The alert belongs to the window, not to the button the sheet was presented from.
        EXPECT_EQ(alert.presenter, source.get());
        ASSERT_TRUE(alert.sheet);
        // Answering the alert and running the clock finishes it before the next case starts.
        alert.sheet->triggerAction(QStringLiteral("OK"));
        clock().runAll();
    }
}
