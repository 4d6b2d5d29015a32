// A table row that runs an action when clicked: one text label, white, on as
// many lines as the text needs. It always takes the default cell style (a
// text label only), whatever style the caller asks for.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

class TapActionCell : public QWidget {
    Q_OBJECT
public:
    enum class CellStyle { defaultStyle, value1, value2, subtitle };

    TapActionCell(CellStyle style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    CellStyle style() const { return CellStyle::defaultStyle; }
    const QString& reuseIdentifier() const { return reuseIdentifier_; }
    QLabel* textLabel() const { return textLabel_; }
    // The default style has no detail label.
    QLabel* detailTextLabel() const { return nullptr; }

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString reuseIdentifier_;
    QLabel* textLabel_ = nullptr;
    bool pressed_ = false;
};
