// The application's document picker in open mode: one file of the given type
// identifiers; `onPick` gets the picked path, `onDismiss` runs on a cancel.
// It sits on the platform file picker, so tests answer it with a scripted one.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

class DocumentPickerViewController : public QObject {
    Q_OBJECT
public:
    DocumentPickerViewController(QStringList documentTypes, std::function<void(const QString& path)> onPick,
                                 std::function<void()> onDismiss, QObject* parent = nullptr);

    const QStringList& documentTypes() const { return types_; }
    bool allowsMultipleSelection = false;
    // Shows the picker over the window of `over`; the controller deletes
    // itself after its answer.
    void present(QWidget* over, bool animated);
    void dismiss(bool animated) { Q_UNUSED(animated); }

private:
    QStringList types_;
    std::function<void(const QString&)> onPick_;
    std::function<void()> onDismiss_;
};
