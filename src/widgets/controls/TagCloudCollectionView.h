// The chip area of the AI screens: a vertically scrolling collection of
// self-sizing text chips packed into lines from the left (4 points between
// chips, 10 between lines and around the content), with single selection and
// a clear background. The owning screen is its data source and delegate.
//
// The chip cell class belongs to the image-generation screens; they install
// its factory once with setCellFactory, and every tag cloud made afterwards
// registers it for the reuse identifier "TagCloudCollectionViewCell".
#pragma once

#include "widgets/controls/CollectionView.h"

class LeftAlignedCollectionViewFlowLayout;

class TagCloudCollectionView : public CollectionView {
public:
    static inline const QString cellReuseIdentifier = QStringLiteral("TagCloudCollectionViewCell");

    explicit TagCloudCollectionView(QWidget* parent = nullptr);

    LeftAlignedCollectionViewFlowLayout* flowLayout() const;

    static void setCellFactory(CellFactory factory);
};
