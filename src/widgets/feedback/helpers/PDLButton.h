// A push button with a highlight look: while pressed its border turns white
// and it shows at half opacity; released, the border is black and it is opaque.
#pragma once

#include <QPushButton>

class PDLButton : public QPushButton {
    Q_OBJECT
public:
    explicit PDLButton(QWidget* parent = nullptr);
    explicit PDLButton(const QString& text, QWidget* parent = nullptr);

    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

private:
    bool highlighted_ = false;
};
