/*
 * Builds a small popover that previews one item and offers to save, copy or open it. present
 * creates the sheet and hands it to Presenter, which owns it while it is shown; the buttons run
 * saveTo, copy and open. Each of these closes the popover and ends by emitting actionFinished,
 * even when there was nothing to save or open. saveTo and open get their path from localFile,
 * which writes a picture to disk on first need and remembers the result in pictureFile_.
 */
#include "platform/ui/ShareSheet.h"

#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace platform::ui {

namespace {

// One opener shared by all sheets, created on first use. While it is empty, open falls back to the
// desktop's opener.
ShareSheet::FileOpener& installedOpener()
{
    static ShareSheet::FileOpener opener;
    return opener;
}

QPushButton* actionButton(const QString& text, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(systemSymbol(symbol, Qt::white), text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(18, 18));
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(255,255,255,20); border: none; border-radius: 10px;"
        " padding: 0 14px; text-align: left; font-size: 15px; }"
        "QPushButton:hover { background: rgba(255,255,255,40); }"));
    return button;
}

} // namespace

ShareItem ShareItem::picture(const QImage& image, const QString& title)
{
    ShareItem item;
    item.kind = Kind::image;
    item.image = image;
    item.previewTitle = title;
    item.previewImage = image;
    return item;
}

ShareItem ShareItem::file(const QUrl& url, const QString& title, const QString& symbol)
{
    ShareItem item;
    item.kind = Kind::file;
    item.fileURL = url;
    item.previewTitle = title;
    item.previewSymbol = symbol;
    return item;
}

ShareSheet::ShareSheet(ShareItem item, QWidget* parent) : QWidget(parent), item_(std::move(item))
{
    setObjectName(QStringLiteral("ShareSheet"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ShareSheet { background: #2c2c2e; border-radius: 12px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("sharePreview"));
    preview->setFixedSize(44, 44);
    preview->setAlignment(Qt::AlignCenter);
    // Scaling by expanding makes the shorter side 44 and lets the longer one run over; copy then
    // keeps the top left 44 × 44. A picture of 88 × 176 becomes 44 × 88 and shows its upper half.
    if (!item_.previewImage.isNull())
        preview->setPixmap(QPixmap::fromImage(
            item_.previewImage.scaled(44, 44, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation).copy(0, 0, 44, 44)));
    else if (!item_.previewSymbol.isEmpty())
        preview->setPixmap(systemSymbolPixmap(item_.previewSymbol, 30, Qt::white));
    header->addWidget(preview);
    auto* title = new QLabel(item_.previewTitle, this);
    title->setObjectName(QStringLiteral("shareTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: 600;"));
    header->addWidget(title, 1);
    column->addLayout(header);

    save_ = actionButton(QStringLiteral("Save to…"), QStringLiteral("folder"), this);
    copy_ = actionButton(QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), this);
    open_ = actionButton(QStringLiteral("Open"), QStringLiteral("arrow.up.forward.app"), this);
    for (QPushButton* button : {save_, copy_, open_})
        column->addWidget(button);
    connect(save_, &QPushButton::clicked, this, &ShareSheet::saveTo);
    connect(copy_, &QPushButton::clicked, this, &ShareSheet::copy);
    connect(open_, &QPushButton::clicked, this, [this] { open(); });
}

ShareSheet* ShareSheet::present(const ShareItem& item, QWidget* source)
{
    auto* sheet = new ShareSheet(item);
    PresentationOptions options;
    options.style = PresentationStyle::popover;
    options.sourceWidget = source;
    // The sheet has not been shown yet, so its height comes from the layout's size hint, while the
    // width is fixed.
    options.preferredContentSize = QSize(width, sheet->sizeHint().height());
    Presenter::present(sheet, source, options);
    return sheet;
}

void ShareSheet::setFileOpener(FileOpener opener) { installedOpener() = std::move(opener); }

void ShareSheet::close()
{
    // The check matters because dismiss, given a widget that is not presented, would dismiss
    // whatever screen that widget's context presents. It also lets the actions run on a sheet that
    // was never presented.
    if (Presenter::isPresented(this))
        Presenter::dismiss(this, true);
}

// A file item yields its path only when the URL is local and the file exists. A picture reuses the
// PNG written earlier as long as it is still on disk, and is written again otherwise. Callers must
// treat an empty result as nothing to hand over.
QString ShareSheet::localFile()
{
    if (item_.kind == ShareItem::Kind::file) {
        if (!item_.fileURL.isLocalFile())
            return {};
        const QString path = item_.fileURL.toLocalFile();
        return QFileInfo::exists(path) ? path : QString();
    }
    if (!pictureFile_.isEmpty() && QFileInfo::exists(pictureFile_))
        return pictureFile_;
    if (item_.image.isNull())
        return {};
    // A folder of its own, so the file keeps the item's title as its name.
    const QString folder = Services::current().folders().temporary() + QLatin1Char('/')
                           + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString name = plainFileName(item_.previewTitle);
    const QString path = folder + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("Image") : name)
                         + QStringLiteral(".png");
    if (!QDir().mkpath(folder) || !item_.image.save(path, "PNG")) {
        debugLog(QStringLiteral("share: the picture could not be written to ") + folder);
        return {};
    }
    // Set only after the write succeeded, so a failed attempt is repeated on the next call.
    pictureFile_ = path;
    return path;
}

void ShareSheet::saveTo()
{
    const QString path = localFile();
    // Read before close, while the sheet still has its host as parent; window() then gives the
    // window beneath, over which the picker is to appear.
    QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    close();
    if (path.isEmpty()) {
        emit actionFinished();
        return;
    }
    // The answer may come after the window or this sheet is gone. The QPointer turns null in the
    // first case, and the lambda captures nothing of the sheet for the second.
    const QPointer<QWidget> window(over);
    FilePicker::current().pickToSave(
        path, [window](const SaveResult& result) { alertIfSaveFailed(result, window); }, over);
    // Tells that the picker was asked, not that the file has been saved.
    emit actionFinished();
}

void ShareSheet::copy()
{
    // Presenter deletes a dismissed sheet later, through the event loop, so item_ can still be
    // read below.
    close();
    Pasteboard& pasteboard = Pasteboard::general();
    if (item_.kind == ShareItem::Kind::image) {
        pasteboard.setImage(item_.image);
    } else {
        pasteboard.setString(item_.fileURL.toString());
    }
    emit actionFinished();
}

bool ShareSheet::open()
{
    close();
    const QString path = localFile();
    bool opened = false;
    if (!path.isEmpty()) {
        const QUrl url = QUrl::fromLocalFile(path);
        // An installed opener replaces the desktop's completely, and its answer becomes the return
        // value.
        opened = installedOpener() ? installedOpener()(url) : QDesktopServices::openUrl(url);
    } else {
        debugLog(QStringLiteral("share: only local files are opened"));
    }
    emit actionFinished();
    return opened;
}

} // namespace platform::ui
