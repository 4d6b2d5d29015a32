// See SamplePhotosView.h.
#include "media/SamplePhotosView.h"

#include "media/SamplePhotosViewDelegate.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Presenter.h"

#include <QGridLayout>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A thumbnail is scaled to fit inside this box with its aspect ratio kept, so a 4000x3000 photo
// becomes 160x120 and a 3000x4000 one 90x120.
const QSize thumbnailSize(160, 120);

QString photoName(int tag) { return QString::asprintf("depthDemo%d.jpg", tag); }
QString depthMapName(int tag) { return QString::asprintf("depthDemo%d_d.jpg", tag); }

} // namespace

SamplePhotosView::SamplePhotosView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SamplePhotosView"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (int tag = 1; tag <= sampleCount; ++tag) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("sampleButton%1").arg(tag));
        button->setProperty("tag", tag);
        button->setIconSize(thumbnailSize);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        const QImage photo = platform::Resources::shared().image(photoName(tag));
        // A photo missing from the resources still gets a button, labelled with its number, so
        // tags, grid cells and positions in sampleButtons_ stay in step.
        if (!photo.isNull())
            button->setIcon(QPixmap::fromImage(
                photo.scaled(thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        else
            button->setText(QString::number(tag));
        connect(button, &QToolButton::clicked, this, [this, tag] { onSample(tag); });
        // Two columns are filled row by row: tag 1 goes to row 0, column 0, and tag 3 to row 1,
        // column 0.
        grid->addWidget(button, (tag - 1) / 2, (tag - 1) % 2);
        sampleButtons_.append(button);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &SamplePhotosView::onCancel);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    cancelButton_ = cancel;
}

SamplePhotosView* SamplePhotosView::presentOver(QWidget* presenter, SamplePhotosViewDelegate* delegate)
{
    auto* view = new SamplePhotosView;
    view->delegate = delegate;
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    platform::ui::Presenter::present(view, presenter, options);
    // The view has no parent, so when the presenter did not take it, it is deleted here and the
    // caller gets nullptr.
    if (!platform::ui::Presenter::isPresented(view)) {
        delete view;
        return nullptr;
    }
    return view;
}

QAbstractButton* SamplePhotosView::sampleButton(int tag) const
{
    // Tags count from 1 and the list from 0, so tag 3 is entry 2.
    return tag >= 1 && tag <= sampleButtons_.size() ? sampleButtons_.at(tag - 1) : nullptr;
}

void SamplePhotosView::onSample(int tag)
{
    if (dismissing_)
        return;
    // Set before the dismissal starts, so that another tap on a photo or on Cancel while the
    // screen is leaving finds it set and returns.
    dismissing_ = true;
    const QImage photo = platform::Resources::shared().image(photoName(tag));
    const QImage depthMap = platform::Resources::shared().image(depthMapName(tag));
    // The screen is deleted by its dismissal: the completion holds only what
    // it needs, never `this`.
    SamplePhotosViewDelegate* target = delegate;
    // The images are captured by value and the delegate pointer as it is now. Changing `delegate`
    // after this has no effect, so its target must live until the completion has run.
    platform::ui::Presenter::dismiss(this, true, [target, photo, depthMap] {
        if (target)
            target->samplePhoto(photo, depthMap);
    });
}

void SamplePhotosView::onCancel()
{
    if (dismissing_)
        return;
    dismissing_ = true;
    platform::ui::Presenter::dismiss(this, true);
}
