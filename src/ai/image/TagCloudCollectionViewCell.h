// A chip of the idea cloud: the idea in light grey "Avenir-Light" 16 inside a
// rounded outline (radius 16, 1 point), teal for the user's own ideas and
// the frame grey for the others. Selecting it flashes a white 2-point border
// that fades back in 0.7 s.
#pragma once

#include "widgets/controls/CollectionViewCell.h"

#include <QColor>

class QLabel;

class TagCloudCollectionViewCell : public CollectionViewCell {
public:
    static constexpr double defaultPadding = 20;
    static constexpr double defaultHeight = 32;

    explicit TagCloudCollectionViewCell(QWidget* parent = nullptr);

    QLabel* nameLabel = nullptr;

    void configure(const QString& text, bool isUserIdea);
    void setSelected(bool selected) override;
    // The outline's colour now (the delete confirmation turns it red).
    QColor borderColour() const;
    void setBorderColour(const QColor& colour);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// White level 0.2, opaque: the borders of the prompt screens' controls.
QColor frameGreyColour();
