#include "media/DocumentPickerViewController.h"

#include "platform/ui/FilePicker.h"

#include <QPointer>
#include <QWidget>

DocumentPickerViewController::DocumentPickerViewController(QStringList documentTypes,
                                                           std::function<void(const QString&)> onPick,
                                                           std::function<void()> onDismiss, QObject* parent)
    : QObject(parent), types_(std::move(documentTypes)), onPick_(std::move(onPick)), onDismiss_(std::move(onDismiss))
{
}

void DocumentPickerViewController::present(QWidget* over, bool)
{
    QPointer<DocumentPickerViewController> self(this);
    platform::ui::FilePicker::current().pickToOpen(
        types_,
        [self](std::optional<QString> path) {
            if (!self)
                return;
            if (path) {
                if (self->onPick_)
                    self->onPick_(*path);
            } else if (self->onDismiss_) {
                self->onDismiss_();
            }
            self->deleteLater();
        },
        over ? over->window() : nullptr);
}
