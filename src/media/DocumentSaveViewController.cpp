#include "media/DocumentSaveViewController.h"

#include "platform/ui/FilePicker.h"

#include <QPointer>
#include <QWidget>

DocumentSaveViewController::DocumentSaveViewController(QString fileURL, QObject* parent)
    : QObject(parent), url_(std::move(fileURL))
{
}

DocumentSaveViewController::DocumentSaveViewController(QString fileURL,
                                                       std::function<void(const QString& destination)> onPick,
                                                       std::function<void()> onDismiss, QObject* parent)
    : QObject(parent), onPick(std::move(onPick)), onDismiss(std::move(onDismiss)), url_(std::move(fileURL))
{
}

void DocumentSaveViewController::present(QWidget* over, bool)
{
    QPointer<DocumentSaveViewController> self(this);
    platform::ui::FilePicker::current().pickToSave(
        url_,
        [self](const platform::ui::SaveResult& result) {
            if (!self)
                return;
            using Outcome = platform::ui::SaveResult::Outcome;
            if (result.outcome == Outcome::saved) {
                if (self->onPick)
                    self->onPick(result.path);
            } else if (result.outcome == Outcome::failed && self->onFailure) {
                self->onFailure(result.path, result.error);
            } else if (self->onDismiss) {
                self->onDismiss();
            }
            self->deleteLater();
        },
        over ? over->window() : nullptr);
}
