// A panel with its top-left and top-right corners rounded (radius 22). Its
// mask follows its size, so a drawer made in code before it has a size still
// gets its corners once it is laid out.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

class DrawerView : public QWidget {
    Q_OBJECT
public:
    explicit DrawerView(QWidget* parent = nullptr);
    explicit DrawerView(const QColor& backgroundColor, QWidget* parent = nullptr);

    // Nothing reads it yet.
    bool _isVisible = true;

    // The mask's shape for `size`.
    static QPainterPath maskPath(const QSizeF& size);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_ = Qt::transparent;
};
