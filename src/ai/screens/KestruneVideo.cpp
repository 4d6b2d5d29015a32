#include "ai/screens/KestruneVideo.h"

#include "common/ImageHelpers.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

KestruneVideo::KestruneVideo(QWidget* parent) : StandInScreen(QStringLiteral("VIDEO"), parent)
{
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark")));
    closeButton->setIconSize(QSize(22, 22));
    closeButton->setFlat(true);
    closeButton->setFixedSize(44, 44);
    closeButton->hide();
    connect(closeButton, &QPushButton::clicked, this, &KestruneVideo::onClose);

    imageView = new QLabel(this);
    imageView->setObjectName(QStringLiteral("imageView"));
    imageView->setAlignment(Qt::AlignCenter);
    imageView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    content->addWidget(imageView, 1);
}

void KestruneVideo::setImageIfIdle(const QImage& newImage)
{
    const QString status = platform::UserDefaults::shared().stringValue(QLatin1String(generationStatusKey));
    if (status == QLatin1String("PENDING") || status == QLatin1String("RUNNING") ||
        status == QLatin1String("Generating"))
        return;
    setImage(newImage);
}

void KestruneVideo::setImage(const QImage& newImage)
{
    QPointer<KestruneVideo> self(this);
    platform::Dispatch::main([self, newImage] {
        if (!self || newImage.isNull())
            return;
        const bool portrait = newImage.height() > newImage.width();
        const QImage filled = aspectFilled(newImage, portrait ? QSizeF(768, 1280) : QSizeF(1280, 768));
        if (filled.isNull())
            return;
        self->image = filled;
        self->imageLoaded = true;
        self->showImage();
    });
}

void KestruneVideo::onClose()
{
    platform::ui::Presenter::dismiss(this, true);
}

void KestruneVideo::showEvent(QShowEvent* event)
{
    StandInScreen::showEvent(event);
    closeButton->setVisible(showCloseButton);
    closeButton->raise();
}

void KestruneVideo::resizeEvent(QResizeEvent* event)
{
    StandInScreen::resizeEvent(event);
    closeButton->move(width() - closeButton->width() - 16, 16);
    showImage();
}

void KestruneVideo::showImage()
{
    if (image.isNull()) {
        imageView->clear();
        return;
    }
    const QSize room = imageView->size();
    imageView->setPixmap(QPixmap::fromImage(
        image.scaled(room.width() > 1 ? room : QSize(326, 222), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
