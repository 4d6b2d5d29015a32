#include "media/KestrunePicker.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/ui/ImagePickerViewController.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/PhotoPickerResult.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"

#include <QPointer>

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The pickers that exist now (main thread only).
QList<KestrunePicker*>& livePickers()
{
    static QList<KestrunePicker*> pickers;
    return pickers;
}

void deliverTo(KestrunePickerDelegate* delegate, const QImage& image)
{
    platform::debugLog(QStringLiteral("import photo"));
    if (delegate)
        delegate->importPhoto(image);
}

} // namespace

KestrunePicker::KestrunePicker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KestrunePicker"));
    tabs_ = buildDarkTabs(this);
    livePickers().append(this);
}

KestrunePicker::~KestrunePicker()
{
    livePickers().removeOne(this);
}

bool KestrunePicker::isOpenFor(const KestrunePickerDelegate* delegate)
{
    return std::any_of(livePickers().cbegin(), livePickers().cend(), [delegate](const KestrunePicker* picker) {
        return picker->photoDelegate == delegate && platform::ui::Presenter::isPresented(picker)
            && !platform::ui::Presenter::isBeingDismissed(picker);
    });
}

QTabWidget* KestrunePicker::buildDarkTabs(QWidget* picker)
{
    picker->setAutoFillBackground(true);
    QPalette dark = picker->palette();
    dark.setColor(QPalette::Window, QColor(28, 28, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    picker->setPalette(dark);
    auto* column = new QVBoxLayout(picker);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget(picker);
    tabs->setTabPosition(QTabWidget::South);
    tabs->setDocumentMode(true);
    // The dark, blurred bar of the platform's tab bars.
    tabs->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar { background: rgba(28, 28, 30, 230); }"
        "QTabBar::tab { color: gray; padding: 8px 28px; background: transparent; border: none; }"
        "QTabBar::tab:selected { color: white; }"));
    column->addWidget(tabs);
    return tabs;
}

QStringList KestrunePicker::imageTypes() { return platform::ui::ImagePickerViewController::documentTypes(); }

void KestrunePicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    buildTabs();
}

void KestrunePicker::buildTabs()
{
    // Rebuilt on every appearance, so the library's latest pictures show.
    while (tabs_->count() > 0) {
        QWidget* old = tabs_->widget(0);
        tabs_->removeTab(0);
        old->deleteLater();
    }

    photos_ = new platform::ui::PhotoLibraryGrid(tabs_);
    photos_->setConfiguration({platform::ui::PhotoPickerConfiguration::Filter::images, 1});
    connect(photos_, &platform::ui::PhotoLibraryGrid::finishedPicking, this, &KestrunePicker::photosFinished);
    tabs_->addTab(photos_, platform::ui::systemSymbol(QStringLiteral("photo.on.rectangle"), Qt::white),
                  QStringLiteral("Photos"));

    // Like the Photos tab, a pick or a cancel (also Escape) here closes the
    // picker; a pick is then delivered on the main thread.
    files_ = new platform::ui::ImagePickerViewController(
        [this](const QImage& image) {
            KestrunePickerDelegate* delegate = photoDelegate;
            closePicker();
            deliverTo(delegate, image);
        },
        [this] { closePicker(); }, tabs_);
    tabs_->addTab(files_, platform::ui::systemSymbol(QStringLiteral("folder"), Qt::white), QStringLiteral("Files"));
}

void KestrunePicker::closePicker()
{
    // Embedded rather than presented, the picker has nothing to close (and
    // must not close what its window presents).
    if (platform::ui::Presenter::isPresented(this))
        platform::ui::Presenter::dismiss(this, true);
}

void KestrunePicker::photosFinished(const QList<platform::ui::PhotoPickerResult>& results)
{
    KestrunePickerDelegate* delegate = photoDelegate;
    // Watched here on the main thread; the delegate may be gone by the time
    // the picture has loaded.
    const QPointer<QObject> watched(dynamic_cast<QObject*>(delegate));
    const bool isWatched = !watched.isNull();
    closePicker();
    for (const platform::ui::PhotoPickerResult& result : results) {
        platform::Dispatch::global([delegate, watched, isWatched, result] {
            const QImage image = result.loadImage();
            // An item that does not load as a picture delivers nothing.
            if (image.isNull())
                return;
            platform::Dispatch::main([delegate, watched, isWatched, image] {
                if (isWatched && !watched)
                    return;
                deliverTo(delegate, image);
            });
        });
    }
}
