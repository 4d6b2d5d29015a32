// The screen that shows the style picker: a plain screen whose only content
// is an `ImageStylesView` filling it. The picker's close action dismisses
// this screen. Presented as a 1500 × 1200 form sheet without animation.
#pragma once

#include <QWidget>

class ImageStylesView;

class ImageStylesViewHost : public QWidget {
    Q_OBJECT
public:
    explicit ImageStylesViewHost(QWidget* parent = nullptr);

    ImageStylesView* stylesView() const { return view_; }

private:
    ImageStylesView* view_;
};
