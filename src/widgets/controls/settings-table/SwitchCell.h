// The cell that shows a switch row: a painted switch as its accessory view,
// which reports flips to the cell's delegate (the table screen). Its look:
// titles on as many lines as they need, in white.
#pragma once

#include "widgets/controls/settings-table/SettingsCellSetup.h"
#include "widgets/controls/settings-table/TableViewCell.h"

#include <QAbstractButton>
#include <QPointer>

class SwitchCell;

class SwitchCellDelegate {
public:
    virtual ~SwitchCellDelegate() = default;
    virtual void switchCellDidToggle(SwitchCell* cell, bool isOn) = 0;
};

// A two-state switch drawn as a rounded track with a round knob; the track
// takes the on-tint colour while on.
class SwitchControl : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchControl(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    // Sets the state without emitting `valueChanged`.
    void setOn(bool on);
    QColor onTintColor() const { return onTintColor_; }
    void setOnTintColor(const QColor& color);

    QSize sizeHint() const override;

signals:
    // The user flipped the switch.
    void valueChanged(bool isOn);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    QColor onTintColor_;
};

class SwitchCell : public TableViewCell, public Configurable {
    Q_OBJECT
public:
    SwitchCell(CellStyle style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    // Made on first use, then kept.
    SwitchControl* switchControl();

    // Held weakly when the delegate is a QObject.
    SwitchCellDelegate* delegate() const;
    void setDelegate(SwitchCellDelegate* delegate);

    // Sets the switch to a switch row's value (other rows leave it as it is)
    // and shows the switch as the accessory view.
    void configureWithRow(const Row& row) override;

    void didToggleSwitch(SwitchControl* sender);

private:
    void applyCellAppearance();

    SwitchControl* switchControl_ = nullptr;
    SwitchCellDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
};
