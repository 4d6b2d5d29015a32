/*
 * Lets the user choose a picture from two tabs, a photo library grid and a file dialog, and passes
 * the decoded image to photoDelegate. A library choice closes the picker if it is presented and
 * then decodes on a global queue, so importPhoto is called from that queue. A file choice decodes
 * inside the dialog's callback and leaves the picker open. Both routes end in deliverTo, and a
 * missing path or a failed decode delivers nothing.
 */
#include "browse/home/KestrunePicker.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Delivers through a guarded pointer: the picker may be gone by the time a
// background decode ends, and then so may be its delegate's interest.
void deliverTo(KestrunePickerDelegate* delegate, const QImage& image)
{
    platform::debugLog(QStringLiteral("import photo"));
    // With no delegate set the picture is dropped, although the log line above has already been
    // written.
    if (delegate)
        delegate->importPhoto(image);
}

} // namespace

KestrunePicker::KestrunePicker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KestrunePicker"));
    // As a child widget the picker paints the dark Window colour below only with this set.
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(28, 28, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    setPalette(dark);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setDocumentMode(true);
    column->addWidget(tabs_);

    photos_ = new platform::ui::PhotoLibraryGrid(tabs_);
    tabs_->addTab(photos_, platform::ui::systemSymbol(QStringLiteral("photo.on.rectangle"), Qt::white),
                  QStringLiteral("Photos"));
    connect(photos_, &platform::ui::PhotoLibraryGrid::finished, this, &KestrunePicker::photosFinished);

    auto* files = new QWidget(tabs_);
    auto* filesColumn = new QVBoxLayout(files);
    // This stretch and the equal one after the button keep it vertically centred.
    filesColumn->addStretch(1);
    chooseFile_ = new QPushButton(platform::ui::systemSymbol(QStringLiteral("folder"), Qt::white),
                                  QStringLiteral("Choose a Picture File…"), files);
    chooseFile_->setCursor(Qt::PointingHandCursor);
    chooseFile_->setMinimumHeight(44);
    filesColumn->addWidget(chooseFile_, 0, Qt::AlignCenter);
    filesColumn->addStretch(1);
    tabs_->addTab(files, platform::ui::systemSymbol(QStringLiteral("folder"), Qt::white), QStringLiteral("Files"));
    connect(chooseFile_, &QPushButton::clicked, this, &KestrunePicker::chooseFile);
}

QStringList KestrunePicker::imageTypes()
{
    // Type identifiers and bare file extensions are mixed in one list, which goes to the file
    // dialog as its filter.
    return {QStringLiteral("public.image"), QStringLiteral("png"), QStringLiteral("tiff"), QStringLiteral("tif"),
            QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("public.png"), QStringLiteral("public.jpeg")};
}

void KestrunePicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The library may have changed since the picker was last on screen.
    photos_->reload();
}

void KestrunePicker::photosFinished(std::optional<QString> path)
{
    // Read before the dismissal, so nothing after it needs the picker's members.
    KestrunePickerDelegate* delegate = photoDelegate;
    // Embedded rather than presented, the picker has nothing to close (and
    // must not close what its window presents).
    if (platform::ui::Presenter::isPresented(this))
        platform::ui::Presenter::dismiss(this, true);
    // Tested after the dismissal, so finishing without a picture still closes a presented picker.
    if (!path)
        return;
    const QString file = *path;
    platform::Dispatch::global([delegate, file] {
        const QImage image = platform::ui::PhotoLibraryGrid::decodePicture(file);
        // A picture that does not load delivers nothing.
        if (!image.isNull())
            deliverTo(delegate, image);
    });
}

void KestrunePicker::chooseFile()
{
    // Becomes null if the picker is destroyed while the dialog is open; the callback tests it
    // before reading photoDelegate.
    QPointer<KestrunePicker> self(this);
    platform::ui::FilePicker::current().pickToOpen(
        imageTypes(),
        [self](std::optional<QString> path) {
            if (!self || !path)
                return;
            // The size limit is built from the grid's own pictureMaximumSide.
            const platform::DecodedImage decoded = platform::readImageFile(
                *path, platform::ImageDecodeLimits::forPhoto(platform::ui::PhotoLibraryGrid::pictureMaximumSide));
            if (decoded.ok())
                deliverTo(self->photoDelegate, decoded.image);
        },
        window());
}
