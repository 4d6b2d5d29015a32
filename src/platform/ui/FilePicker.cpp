#include "platform/ui/FilePicker.h"

#include "platform/log/Log.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TypeIdentifiers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QStandardPaths>
#include <QTreeView>

#include <utility>

#include <cstdio>

#include <fcntl.h>

namespace platform::ui {

namespace {

std::shared_ptr<FilePicker>& overridePicker()
{
    static std::shared_ptr<FilePicker> picker;
    return picker;
}

bool copyFolder(const QString& source, const QString& destination)
{
    if (!QDir().mkpath(destination))
        return false;
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(source);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = destination + QLatin1Char('/') + root.relativeFilePath(path);
        if (info.isSymLink())
            continue;  // links are not part of a document package
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

bool removePath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// Qt's file dialog opens folders; a folder package is picked instead when
// the user chooses it with Open (or double-clicks it, see pickToOpen).
class PickerDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QStringList packageExtensions;
    std::function<void(const QString&)> onPackagePicked;

    bool isPackage(const QString& path) const
    {
        const QFileInfo info(path);
        return info.isDir() && packageExtensions.contains(info.suffix().toLower());
    }

    void pickPackage(const QString& path)
    {
        if (onPackagePicked)
            onPackagePicked(QDir::cleanPath(path));
        QDialog::done(QDialog::Accepted);
    }

protected:
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && isPackage(files.first())) {
            pickPackage(files.first());
            return;
        }
        QFileDialog::accept();
    }
};

QString& lastPickedFolder()
{
    static QString folder;
    return folder;
}

PickerDialog* makeDialog(QWidget* over)
{
    auto* dialog = new PickerDialog(over ? over->window() : nullptr);
    dialog->setDirectory(pickerStartFolder());
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(over ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog;
}

// Runs the completion once, however the dialog ends.
struct OneShot {
    PickCompletion completion;
    bool done = false;
    void operator()(std::optional<QString> path)
    {
        if (done)
            return;
        done = true;
        if (completion)
            completion(std::move(path));
    }
};

} // namespace

QString pickerStartFolder()
{
    const QString& last = lastPickedFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

void rememberPickedPath(const QString& path)
{
    if (!path.isEmpty())
        lastPickedFolder() = QFileInfo(QDir::cleanPath(path)).absolutePath();
}

FilePicker& FilePicker::current()
{
    static FileDialogPicker production;
    if (overridePicker())
        return *overridePicker();
    return production;
}

QFileDialog* embeddedOpenDialog(QWidget* parent, const QStringList& typeIdentifiers, bool several)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setWindowFlags(Qt::Widget);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(fileDialogNameFilters(typeIdentifiers));
    dialog->setDirectory(pickerStartFolder());
    dialog->setSizeGripEnabled(false);
    // The dialog's details list starts with fixed widths made for another
    // date format and a wider window, which cut the dates, types and
    // headings in a sheet. Each column is as wide as what it shows, and the
    // names take the rest.
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        dialog->setResult(0);
        dialog->setVisible(true);
    });
    return dialog;
}

void FilePicker::setOverride(std::shared_ptr<FilePicker> picker)
{
    overridePicker() = std::move(picker);
}

bool copyFileOrPackage(const QString& source, const QString& destination)
{
    const QFileInfo from(source);
    if (!from.exists() || source.isEmpty() || destination.isEmpty())
        return false;
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(destination).canonicalFilePath())
        return true;  // exporting a file onto itself leaves it as it is
    // Copy beside the destination first, so a failure leaves what was there untouched.
    const QString staging = destination + QStringLiteral(".partial");
    removePath(staging);
    const bool copied = from.isDir() ? copyFolder(source, staging) : QFile::copy(source, staging);
    if (!copied) {
        removePath(staging);
        return false;
    }
    const QByteArray stagingName = QFile::encodeName(staging);
    const QByteArray destinationName = QFile::encodeName(destination);
    // A rename puts the copy in place of a file in one step: whenever the
    // program is killed, the chosen name holds the old file or the new one.
    const QFileInfo existing(destination);
    if (!existing.isDir() || existing.isSymLink()) {
        if (::rename(stagingName.constData(), destinationName.constData()) == 0)
            return true;
        removePath(staging);
        return false;
    }
    // A folder cannot be renamed over another: the two trade names in one
    // step where the file system can, and the old one then goes under the
    // staging name; elsewhere the old one is moved aside first and removed
    // only once the new one has its name.
    if (::renameat2(AT_FDCWD, stagingName.constData(), AT_FDCWD, destinationName.constData(), RENAME_EXCHANGE) == 0) {
        removePath(staging);
        return true;
    }
    QString aside = destination + QStringLiteral(".replaced");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = destination + QStringLiteral(".replaced-%1").arg(n);
    const QByteArray asideName = QFile::encodeName(aside);
    if (::rename(destinationName.constData(), asideName.constData()) != 0) {
        removePath(staging);
        return false;
    }
    if (::rename(stagingName.constData(), destinationName.constData()) != 0) {
        ::rename(asideName.constData(), destinationName.constData());
        removePath(staging);
        return false;
    }
    removePath(aside);
    return true;
}

void FileDialogPicker::pickToOpen(const QStringList& typeIdentifiers, PickCompletion completion,
                                  QWidget* over)
{
    PickerDialog* dialog = makeDialog(over);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(fileDialogNameFilters(typeIdentifiers));
    auto finish = std::make_shared<OneShot>(OneShot{std::move(completion)});

    // A package is a folder: choosing it with Open, or entering it with a
    // double click, picks it instead of showing its inside.
    dialog->packageExtensions = packageExtensionsForTypes(typeIdentifiers);
    if (!dialog->packageExtensions.isEmpty()) {
        dialog->onPackagePicked = [finish](const QString& path) {
            rememberPickedPath(path);
            (*finish)(path);
        };
        QPointer<PickerDialog> guard(dialog);
        QObject::connect(dialog, &QFileDialog::directoryEntered, dialog, [guard](const QString& directory) {
            if (guard && guard->isPackage(directory))
                guard->pickPackage(directory);
        });
    }
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [finish](const QString& file) {
        rememberPickedPath(file);
        (*finish)(file);
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [finish] { (*finish)(std::nullopt); });
    QObject::connect(dialog, &QObject::destroyed, [finish] { (*finish)(std::nullopt); });
    dialog->open();
}

void FileDialogPicker::pickToSave(const QString& sourcePath, SaveCompletion completion, QWidget* over)
{
    PickerDialog* dialog = makeDialog(over);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QFileInfo source(sourcePath);
    dialog->selectFile(source.fileName());
    // Answers once: the first of pick, reject or the dialog going away.
    auto pending = std::make_shared<SaveCompletion>(std::move(completion));
    auto finish = [pending](const SaveResult& result) {
        SaveCompletion done = std::exchange(*pending, nullptr);
        if (done)
            done(result);
    };

    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [finish, sourcePath](const QString& file) {
        rememberPickedPath(file);
        if (copyFileOrPackage(sourcePath, file)) {
            finish(SaveResult::saved(file));
        } else {
            const QString error = QStringLiteral("could not copy %1 to %2").arg(sourcePath, file);
            platformLog(QStringLiteral("export failed: ") + error);
            finish(SaveResult::failed(file, error));
        }
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [finish] { finish(SaveResult::cancelled()); });
    QObject::connect(dialog, &QObject::destroyed, [finish] { finish(SaveResult::cancelled()); });
    dialog->open();
}

void alertIfSaveFailed(const SaveResult& result, QWidget* over)
{
    if (result.outcome != SaveResult::Outcome::failed)
        return;
    platformLog(QStringLiteral("save failed: ") + result.error);
    if (!over)
        return;
    const QString name = QDir::toNativeSeparators(result.path);
    auto* alert = new ActionSheet(
        QStringLiteral("Not Saved"),
        QStringLiteral("The copy could not be written to “%1”. Check that its folder exists and can be "
                       "written to, then try again.")
            .arg(name),
        ActionSheet::Style::alert);
    alert->addAction(QStringLiteral("OK"), ActionSheet::ActionStyle::cancel);
    alert->present(over->window());
}

} // namespace platform::ui
