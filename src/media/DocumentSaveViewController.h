// The application's export picker: the user chooses where a copy of the file
// (or package) at a path goes. `onPick` gets the destination, `onDismiss` runs
// on a cancel, `onFailure` when the copy to the chosen place fails (without
// it, a failure ends like a cancel).
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

class DocumentSaveViewController : public QObject {
    Q_OBJECT
public:
    explicit DocumentSaveViewController(QString fileURL, QObject* parent = nullptr);
    // Created with its pick and dismiss closures, as the viewers make it.
    DocumentSaveViewController(QString fileURL, std::function<void(const QString& destination)> onPick,
                               std::function<void()> onDismiss, QObject* parent = nullptr);

    const QString& fileURL() const { return url_; }
    bool allowsMultipleSelection = false;
    std::function<void(const QString& destination)> onPick;
    std::function<void()> onDismiss;
    std::function<void(const QString& destination, const QString& error)> onFailure;

    // Shows the picker over the window of `over`; deletes itself after its answer.
    void present(QWidget* over, bool animated);
    void dismiss(bool animated) { Q_UNUSED(animated); }

private:
    QString url_;
};
