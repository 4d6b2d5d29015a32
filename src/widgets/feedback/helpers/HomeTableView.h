// A table with rounded corners (radius 10) that clips its content to them.
#pragma once

#include <QTableView>

class HomeTableView : public QTableView {
    Q_OBJECT
public:
    explicit HomeTableView(QWidget* parent = nullptr);

    static constexpr double cornerRadius = 10;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
