// The element library: the browser of one element group of the catalogue
// (skies, elements, overlays or water). A title, five category buttons that
// jump to the group's sections, an import button, and a grid with one section
// per category and one tile per element type.
//
// It runs in two modes. In the sidebar (tablet idiom) one long-lived library
// follows the editor's state; tiles are dragged onto the canvas, and a click
// on a sky or water tile hands it to the editor (a click on an element or an
// overlay does nothing). As a sheet (other idioms) the editor presents a new
// library each time; a click on a tile hands the element to the editor and
// closes the sheet, as do the close button and Escape.
//
// It reports only through `delegate` and never changes the catalogue.
#pragma once

#include "editor/ImagePickerControllerDelegate.h"
#include "editor/MainViewState.h"
#include "editor/panels/ElementsViewDelegate.h"
#include "widgets/controls/CollectionView.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class CategoryButton;
class OEElementType;
class QLabel;
class QToolButton;

// The grid's layout: a header 30 high over each section, tiles whose width is
// a fraction of the section's width at 1.75 times as wide as high, with 5 of
// room inside each tile's place and 5 around each section. The tile size is
// worked out again from the width on every preparation.
class ElementGridLayout : public CollectionViewLayout {
public:
    static constexpr double aspect = 1.75;
    static constexpr double inset = 5;
    static constexpr double headerHeight = 30;

    // Part of the section's width one tile's place takes.
    double fraction = 0.5;

    void prepare() override;
    QSizeF collectionViewContentSize() const override { return contentSize_; }
    QList<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<LayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath indexPath) const override;

private:
    QList<LayoutAttributes> attributes_;
    QSizeF contentSize_;
};

class ElementsViewController : public QWidget,
                               public CollectionViewDataSource,
                               public CollectionViewDelegate,
                               public ImagePickerControllerDelegate {
    Q_OBJECT
public:
    explicit ElementsViewController(QWidget* parent = nullptr);
    ~ElementsViewController() override;

    QLabel* titleLabel = nullptr;
    QLabel* dragLabel = nullptr;
    QWidget* headerView = nullptr;
    QWidget* categoryView = nullptr;
    QWidget* elementsView = nullptr;
    QPointer<CollectionView> elementCollectionView;
    // The icons of every catalogue type that names one, by element ID, loaded once.
    QHash<qint64, QImage> allIcons;
    // The icons of the current group's types, by element ID.
    QHash<qint64, QImage> elementIcons;
    QList<std::shared_ptr<OEElementType>> elementTypeArray;
    bool sideBarMode = true;
    QToolButton* closeButton = nullptr;
    QToolButton* displayModeButton = nullptr;
    QToolButton* importButton = nullptr;
    QToolButton* helpButton = nullptr;
    // Where a picture handed over by the image picker goes: a sky, or a layer.
    bool importingSky = true;
    std::array<CategoryButton*, 5> categoryButtons{};
    // The editor; not owned.
    ElementsViewDelegate* delegate = nullptr;
    MainViewState viewState = MainViewState::elementsMode;
    GroupType groupType = GroupType::elements;
    bool sidebarLoaded = false;

    // Targets the library at the current `groupType`. Another group than the
    // one shown starts at the grid's top with its first tab lit.
    void reloadElements();
    int reloadCount() const { return reloadCount_; }

    // Category button N (1 … 5) scrolls to section N − 1; button 5 reloads the
    // grid first. A button past the group's last section does nothing.
    void onCategory(int number);
    void onClose();
    void onDisplayModeButton();

    // Importing and pasting a picture of the user's own as a sky or a layer.
    // The menu: import or paste, as a sky or a layer, and cancel.
    void onImport();
    // The document picker for the picture types; its pick goes to the sky or a layer.
    void presentImportPicker(bool sky);
    void importSkyFile(const QString& path);
    void importLayerFile(const QString& path);
    void pasteSkyFromClipboard();
    void pasteLayerFromClipboard();
    // The card showing how such pictures should look.
    void onImportHelp();
    // A picture from an image picker goes to the sky while `importingSky` holds.
    void imagePickerController(ImagePickerController& picker, const QVariantMap& info) override;
    void imagePickerControllerDidCancel(ImagePickerController& picker) override;

    // The title of a group.
    static QString titleFor(GroupType group);
    // The catalogue's name of a group; empty for the text group.
    static QString catalogueGroupName(GroupType group);
    // The part of the section's width one tile takes in a mode on the idiom in force.
    static double tileFraction(bool sidebar);

    // The catalogue type shown at an index path, or null when there is none.
    std::shared_ptr<OEElementType> elementTypeAt(IndexPath indexPath, GroupType group) const;

    // Grid data source and delegate.
    int numberOfSections(CollectionView* collectionView) override;
    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;
    CollectionReusableView* viewForSupplementaryElement(CollectionView* collectionView, ElementKind kind,
                                                        IndexPath indexPath) override;
    QString dragTextForItem(CollectionView* collectionView, IndexPath indexPath) override;
    void didSelectItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;
    // In the sidebar a click takes a sky or a water preset; elements and
    // overlays are dragged onto the photo.
    static bool takenByClickInSidebar(const OEElementType& type);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadAllIcons();
    void loadElementTypes(GroupType group);
    void loadElementIcons(GroupType group);
    void setupElementCollectionView();
    // Titles the group's tabs and hides the rest; the tab lit before stays
    // lit, or with `lightFirst` the first one.
    void updateCategoryButtons(bool lightFirst);
    void layoutContent();
    // Hands a picture to the delegate as a sky or a layer, then closes.
    void handOver(const QImage& picture, bool sky);

    int reloadCount_ = 0;
    // The group whose types the grid holds.
    std::optional<GroupType> loadedGroup_;
};
