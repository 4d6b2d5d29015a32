// The section header of the editor's collections: one white label, pinned
// to the header's top edge, 20 points in from its left edge and reaching
// its right edge. Built in code only.
#pragma once

#include "widgets/controls/CollectionViewCell.h"

#include <QPointer>

class QLabel;

class SectionHeader : public CollectionReusableView {
public:
    explicit SectionHeader(QWidget* parent = nullptr);

    // White, "Avenir-Light" at 16 points, as high as its text.
    QPointer<QLabel> label;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutLabel();
};
