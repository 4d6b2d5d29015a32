// The settings screen as a cover over a whole screen: a wrapper that makes a
// new settings controller when it is made and embeds it over its whole area.
// Each presentation of the cover is a new wrapper, so closing the cover
// releases its controller. It keeps no state of its own.
#pragma once

#include <QPointer>
#include <QWidget>

class SettingsViewController;

class NewSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit NewSettingsView(QWidget* parent = nullptr);

    SettingsViewController* controller() const;

signals:
    // The cover is going away (its presentation is being dismissed).
    void dismissed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<SettingsViewController> controller_;
};
