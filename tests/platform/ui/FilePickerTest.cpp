// File pickers: the scripted picker tests use, the override, the export copy
// and the file-dialog picker driven on the offscreen platform.
#include "platform/ui/FilePicker.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "platform/ui/TypeIdentifiers.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

using namespace platform::ui;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QFileDialog* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

class FilePickerTest : public testing_support::ServicesTest {
protected:
    void TearDown() override { FilePicker::setOverride(nullptr); }
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(FilePickerTest, ScriptedPickerRecordsRequestsAndAnswersInOrder)
{
    auto picker = std::make_shared<ScriptedFilePicker>();
    FilePicker::setOverride(picker);
    ASSERT_EQ(&FilePicker::current(), picker.get());

    picker->enqueueAnswer(QString("/pictures/beach.jpeg"));
    picker->enqueueAnswer(std::nullopt);
    QList<std::optional<QString>> answers;
    QList<SaveResult> exports;
    auto record = [&](std::optional<QString> p) { answers.append(p); };
    auto recordExport = [&](const SaveResult& r) { exports.append(r); };

    FilePicker::current().pickToOpen({"public.image", "png"}, record);
    FilePicker::current().pickToSave("/docs/beach_copy.png", recordExport);
    FilePicker::current().pickToOpen({"public.movie"}, record);
    EXPECT_TRUE(answers.isEmpty()) << "answers come through the main queue";
    clock().runPending();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0], QString("/pictures/beach.jpeg"));
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(exports[0], SaveResult::cancelled());
    EXPECT_EQ(picker->pendingCount(), 1);

    EXPECT_TRUE(picker->respond(QString("/videos/clip.mp4")));
    EXPECT_FALSE(picker->respond(QString("/nothing")));
    clock().runPending();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[1], QString("/videos/clip.mp4"));

    // Exports end saved, or failed apart from a cancel.
    picker->enqueueCopyFailure("/full/disk.png", "no space");
    FilePicker::current().pickToSave("/docs/a.png", recordExport);
    FilePicker::current().pickToSave("/docs/b.png", recordExport);
    FilePicker::current().pickToSave("/docs/c.png", recordExport);
    EXPECT_TRUE(picker->respond(QString("/out/b.png")));
    EXPECT_TRUE(picker->respondWithCopyFailure("/out/c.png"));
    clock().runPending();
    ASSERT_EQ(exports.size(), 4);
    EXPECT_EQ(exports[1], SaveResult::failed("/full/disk.png", "no space"));
    EXPECT_EQ(exports[2], SaveResult::saved("/out/b.png"));
    EXPECT_EQ(exports[3], SaveResult::failed("/out/c.png", "copy failed"));

    const auto& requests = picker->requests();
    ASSERT_EQ(requests.size(), 6);
    EXPECT_EQ(requests[0].kind, ScriptedFilePicker::Request::Kind::open);
    EXPECT_EQ(requests[0].typeIdentifiers, (QStringList{"public.image", "png"}));
    EXPECT_EQ(requests[1].kind, ScriptedFilePicker::Request::Kind::save);
    EXPECT_EQ(requests[1].sourcePath, "/docs/beach_copy.png");
    EXPECT_EQ(requests[2].typeIdentifiers, QStringList{"public.movie"});

    FilePicker::setOverride(nullptr);
    EXPECT_NE(dynamic_cast<FileDialogPicker*>(&FilePicker::current()), nullptr);
}

TEST_F(FilePickerTest, ExportCopiesFilesAndPackagesReplacingTheDestination)
{
    ASSERT_TRUE(writeFile(path("src/photo.png"), "new bytes"));
    ASSERT_TRUE(writeFile(path("out/photo.png"), "old bytes that are longer"));
    EXPECT_TRUE(copyFileOrPackage(path("src/photo.png"), path("out/photo.png")));
    EXPECT_EQ(readFile(path("out/photo.png")), "new bytes");

    ASSERT_TRUE(writeFile(path("src/P_1.vlm/photo.data"), "data"));
    ASSERT_TRUE(writeFile(path("src/P_1.vlm/QuickLook/Thumbnail.png"), "thumb"));
    ASSERT_TRUE(writeFile(path("out/P_1.vlm/stale.txt"), "stale"));
    EXPECT_TRUE(copyFileOrPackage(path("src/P_1.vlm"), path("out/P_1.vlm")));
    EXPECT_EQ(readFile(path("out/P_1.vlm/photo.data")), "data");
    EXPECT_EQ(readFile(path("out/P_1.vlm/QuickLook/Thumbnail.png")), "thumb");
    EXPECT_FALSE(QFile::exists(path("out/P_1.vlm/stale.txt"))) << "the package is replaced, not merged";

    EXPECT_FALSE(copyFileOrPackage(path("src/missing.png"), path("out/photo.png")));
    EXPECT_EQ(readFile(path("out/photo.png")), "new bytes") << "a failed export leaves the destination";
    EXPECT_FALSE(copyFileOrPackage(path("src/photo.png"), path("no/such/folder/x.png")));
    EXPECT_TRUE(copyFileOrPackage(path("out/photo.png"), path("out/photo.png")));
    EXPECT_EQ(readFile(path("out/photo.png")), "new bytes");
}

// The chosen name never goes without content while an export replaces it:
// the file system reports no removal of that name at any moment (a kill
// between a removal and the rename used to leave nothing there), and the
// export leaves nothing of its own beside it.
TEST_F(FilePickerTest, AnExportNeverLeavesTheChosenNameEmpty)
{
    struct Row {
        const char* name;
        const char* source;
        const char* destination;
    };
    const Row rows[] = {
        {"file over a file", "src/photo.png", "out/photo.png"},
        {"package over a package", "src/P_1.vlm", "out/P_1.vlm"},
    };
    ASSERT_TRUE(writeFile(path("src/photo.png"), "new bytes"));
    ASSERT_TRUE(writeFile(path("src/P_1.vlm/photo.data"), "data"));
    ASSERT_TRUE(writeFile(path("out/photo.png"), "old bytes"));
    ASSERT_TRUE(writeFile(path("out/P_1.vlm/photo.data"), "old data"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(path("out")).constData(), IN_DELETE), 0);
        EXPECT_TRUE(copyFileOrPackage(path(row.source), path(row.destination)));
        const QString chosen = QFileInfo(path(row.destination)).fileName();
        alignas(inotify_event) char events[8192];
        const ssize_t length = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            EXPECT_NE(QString::fromUtf8(event->len ? event->name : ""), chosen) << "the chosen name was removed";
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        close(watch);
    }
    EXPECT_EQ(readFile(path("out/photo.png")), "new bytes");
    EXPECT_EQ(readFile(path("out/P_1.vlm/photo.data")), "data");
    EXPECT_EQ(QDir(path("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"P_1.vlm", "photo.png"}));
}

TEST_F(FilePickerTest, FileDialogOpensFilesOfTheRequestedTypes)
{
    ASSERT_TRUE(writeFile(path("beach.png"), "png"));
    std::optional<QString> picked;
    int calls = 0;
    FileDialogPicker picker;
    picker.pickToOpen({"public.image"}, [&](std::optional<QString> p) { picked = p; ++calls; });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters().first().left(26), "Supported files (*.png *.j");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->setDirectory(dir.path());
    dialog->selectFile(path("beach.png"));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog makes accept() protected
    QApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(picked, path("beach.png"));

    picker.pickToOpen({"public.image"}, [&](std::optional<QString> p) { picked = p; ++calls; });
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    QApplication::processEvents();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(picked, std::nullopt);
}

TEST_F(FilePickerTest, FileDialogPicksAPackageFolderInsteadOfOpeningIt)
{
    ASSERT_TRUE(writeFile(path("P_1.vlm/photo.data"), "data"));
    ASSERT_TRUE(writeFile(path("Plain/inside.png"), "png"));
    QList<std::optional<QString>> picks;
    FileDialogPicker picker;
    const auto record = [&](std::optional<QString> p) { picks.append(p); };

    // Open on the package.
    picker.pickToOpen({"public.image", "vlm"}, record);
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(dir.path());
    dialog->selectFile(path("P_1.vlm"));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog makes accept() protected
    QApplication::processEvents();
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0], QDir::cleanPath(path("P_1.vlm")));
    EXPECT_EQ(openDialog(), nullptr);

    // A double click enters folders: an ordinary one opens, a package is picked.
    picker.pickToOpen({QString(kProjectPackageType)}, record);
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    emit dialog->directoryEntered(path("Plain"));
    EXPECT_EQ(picks.size(), 1);
    emit dialog->directoryEntered(path("P_1.vlm"));
    QApplication::processEvents();
    ASSERT_EQ(picks.size(), 2);
    EXPECT_EQ(picks[1], QDir::cleanPath(path("P_1.vlm")));
    EXPECT_EQ(openDialog(), nullptr);

    // Without a package type in the request, a package is an ordinary folder.
    picker.pickToOpen({"public.image"}, record);
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    emit dialog->directoryEntered(path("P_1.vlm"));
    EXPECT_EQ(picks.size(), 2);
    dialog->reject();
    QApplication::processEvents();
    ASSERT_EQ(picks.size(), 3);
    EXPECT_EQ(picks[2], std::nullopt);
}

TEST_F(FilePickerTest, FileDialogExportCopiesToTheChosenPlace)
{
    ASSERT_TRUE(writeFile(path("Documents/beach_copy.png"), "image bytes"));
    SaveResult result;
    int calls = 0;
    FileDialogPicker picker;
    picker.pickToSave(path("Documents/beach_copy.png"), [&](const SaveResult& r) { result = r; ++calls; });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    QDir().mkpath(path("Exports"));
    dialog->setDirectory(path("Exports"));
    dialog->selectFile(path("Exports/beach_copy.png"));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog makes accept() protected
    QApplication::processEvents();
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(result, SaveResult::saved(path("Exports/beach_copy.png")));
    EXPECT_EQ(readFile(path("Exports/beach_copy.png")), "image bytes");
    EXPECT_TRUE(QFile::exists(path("Documents/beach_copy.png")));

    // A place the copy cannot reach is a failure, not a cancel.
    ASSERT_TRUE(writeFile(path("Blocked"), "a file, not a folder"));
    picker.pickToSave(path("Documents/beach_copy.png"), [&](const SaveResult& r) { result = r; ++calls; });
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    emit dialog->fileSelected(path("Blocked/beach_copy.png"));
    QApplication::processEvents();
    ASSERT_EQ(calls, 2);
    EXPECT_EQ(result.outcome, SaveResult::Outcome::failed);
    EXPECT_EQ(result.path, path("Blocked/beach_copy.png"));
    EXPECT_FALSE(result.error.isEmpty());
    dialog->reject();
    QApplication::processEvents();
    EXPECT_EQ(calls, 2) << "one answer per request";

    picker.pickToSave(path("Documents/beach_copy.png"), [&](const SaveResult& r) { result = r; ++calls; });
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    QApplication::processEvents();
    ASSERT_EQ(calls, 3);
    EXPECT_EQ(result, SaveResult::cancelled());
}

// A dialog never opens in the folder the program happened to start from:
// first in the user's pictures folder (the home folder when there is none),
// then where the last file was picked or exported, while that still exists.
TEST_F(FilePickerTest, FileDialogsOpenInThePicturesFolderThenWhereTheLastPickWas)
{
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(path("home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("home/.config")));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    QDir().mkpath(path("home"));
    ASSERT_TRUE(writeFile(path("Documents/beach_copy.png"), "image bytes"));
    FileDialogPicker picker;
    const auto startOf = [&](bool save) {
        if (save)
            picker.pickToSave(path("Documents/beach_copy.png"), [](const SaveResult&) {});
        else
            picker.pickToOpen({"public.image"}, [](std::optional<QString>) {});
        QFileDialog* dialog = openDialog();
        return dialog ? QDir::cleanPath(dialog->directory().absolutePath()) : QString();
    };
    const auto close = [] {
        if (QFileDialog* dialog = openDialog())
            dialog->reject();
        QApplication::processEvents();
    };
    // A leftover of earlier tests in this run is forgotten once it is gone.
    rememberPickedPath(path("gone/x.png"));

    EXPECT_EQ(startOf(false), QDir::cleanPath(path("home"))) << "no pictures folder: home";
    close();
    QDir().mkpath(path("home/Pictures"));
    EXPECT_EQ(startOf(true), QDir::cleanPath(path("home/Pictures")));
    close();

    // An export into Exports: the next open and the next export start there.
    QDir().mkpath(path("Exports"));
    picker.pickToSave(path("Documents/beach_copy.png"), [](const SaveResult&) {});
    ASSERT_NE(openDialog(), nullptr);
    emit openDialog()->fileSelected(path("Exports/beach_copy.png"));
    close();
    ASSERT_EQ(readFile(path("Exports/beach_copy.png")), "image bytes");
    EXPECT_EQ(startOf(false), QDir::cleanPath(path("Exports")));
    close();
    EXPECT_EQ(startOf(true), QDir::cleanPath(path("Exports")));
    close();

    // The folder removed: back to the pictures folder.
    QDir(path("Exports")).removeRecursively();
    EXPECT_EQ(startOf(false), QDir::cleanPath(path("home/Pictures")));
    close();
}

namespace {

// The width the widest item of `column` needs to show whole, as the list
// draws it (icon, text and margins).
int widestItem(const QTreeView& list, int column)
{
    QStyleOptionViewItem option;
    option.initFrom(&list);
    const int icon = list.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &list);
    option.decorationSize = QSize(icon, icon);
    int widest = 0;
    const QAbstractItemModel& model = *list.model();
    for (int row = 0; row < model.rowCount(list.rootIndex()); ++row)
        widest = std::max(widest,
                          list.itemDelegate()->sizeHint(option, model.index(row, column, list.rootIndex())).width());
    return widest;
}

} // namespace

// A picker's Files tab at the widths of its sheet: the size, type and date
// columns of the dialog's list as wide as their headings and everything they
// show, and the names taking the rest of the list.
TEST_F(FilePickerTest, TheFilesTabShowsSizesTypesAndDatesWholeAndGivesTheNamesTheRest)
{
    ASSERT_TRUE(writeFile(path("harbour at dawn.png"), "png"));
    ASSERT_TRUE(writeFile(path("meadow.jpeg"), QByteArray(3 * 1024 * 1024, 'x')));
    ASSERT_TRUE(QDir().mkpath(path("Holidays")));
    for (const int width : {540, 700, 1100}) {
        SCOPED_TRACE(width);
        QWidget page;
        page.resize(width, 520);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        QFileDialog* dialog = embeddedOpenDialog(&page, {"public.image"});
        column->addWidget(dialog);
        dialog->setDirectory(dir.path());
        page.show();
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        ASSERT_TRUE(details->isVisible()) << "the tab shows no list of details";
        ASSERT_TRUE(QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) == 3; }))
            << "the list never showed the folder";
        QApplication::processEvents();
        QHeaderView* header = details->header();
        // Size, type and date whole, each with its heading.
        for (int section = 1; section < header->count(); ++section) {
            const std::string heading = header->model()->headerData(section, Qt::Horizontal).toString().toStdString();
            ASSERT_FALSE(header->isSectionHidden(section)) << heading;
            const int needed = std::max(header->sectionSizeHint(section), widestItem(*details, section));
            EXPECT_GE(header->sectionSize(section), needed) << heading << " is cut";
        }
        // The names have the rest of the list.
        EXPECT_EQ(header->length(), details->viewport()->width());
    }
}
