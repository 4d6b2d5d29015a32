#include "media/DocumentSaveViewController.h"

#include "platform/ui/FilePicker.h"

#include <QPointer>
#include <QWidget>

DocumentSaveViewController::DocumentSaveViewController(QString fileURL, QObject* parent)
    : QObject(parent), url_(std::move(fileURL))
{
}

void DocumentSaveViewController::present(QWidget* over, bool)
{
    QPointer<DocumentSaveViewController> self(this);
    platform::ui::FilePicker::current().pickToSave(
        url_,
        [self](std::optional<QString> path) {
            if (!self)
                return;
            if (path) {
                if (self->onPick)
                    self->onPick(*path);
            } else if (self->onDismiss) {
                self->onDismiss();
            }
            self->deleteLater();
        },
        over ? over->window() : nullptr);
}
