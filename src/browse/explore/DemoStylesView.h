// The demo pictures of the generation styles: a grid of `StyleDemoCell`
// cards, one per style of its list (the catalogue's styles unless the opener
// gives others), under a bar with a close button. Shown as a sheet.
#pragma once

#include "catalogue/StyleType.h"
#include "widgets/controls/CollectionView.h"

#include <QList>
#include <QWidget>

class QPushButton;

class DemoStylesView : public QWidget, public CollectionViewDataSource {
    Q_OBJECT
public:
    static constexpr const char* cellIdentifier = "StyleDemoCell";

    explicit DemoStylesView(QWidget* parent = nullptr);
    ~DemoStylesView() override;

    // Set by the opener before the view shows. The cards of this form carry
    // no buttons of their own, so it changes nothing here yet.
    bool hideButtons = false;
    // The styles shown; filled from the catalogue when the view loads empty.
    QList<StyleType> styles;

    QWidget* navBar = nullptr;
    QPushButton* closeButton = nullptr;
    CollectionView* collectionView = nullptr;

    void loadViewIfNeeded();
    void onClose();

    // The width of a card for a grid `width` points wide: four columns on
    // the tablet idiom, two on the phone.
    static double itemWidth(double width);

    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateItemSize();

    bool viewLoaded_ = false;
};
