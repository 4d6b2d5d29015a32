#include "editor/panels/ElementsViewController.h"

#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/EditorHost.h"
#include "editor/MainViewController.h"
#include "editor/panels/CellImageView.h"
#include "editor/panels/ElementCell.h"
#include "media/DocumentPickerViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Presenter.h"
#include "widgets/controls/CategoryButton.h"
#include "widgets/feedback/alerts/QuellAlertAction.h"
#include "widgets/feedback/alerts/QuellAlertController.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

#include <cmath>

namespace {

const QString cellIdentifier = QStringLiteral("ElementCell");
const QString headerIdentifier = QStringLiteral("header2");
const QString placeholderName = QStringLiteral("elementBackground.png");
// Points the grid scrolls per wheel step.
constexpr int wheelStep = 30;
const QString importMessage = QStringLiteral("Skies should be isolated with horizon on bottom.\nLayers should be square.");

// The header over a section: the category's name, white, at its bottom left.
class SectionHeader2 : public CollectionReusableView {
public:
    explicit SectionHeader2(QWidget* parent = nullptr) : CollectionReusableView(parent)
    {
        label = new QLabel(this);
        label->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16));
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    }
    QLabel* label = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int h = label->sizeHint().height();
        label->setGeometry(10, height() - h, std::max(0, width() - 10), h);
    }
};

QToolButton* headerButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 18px; border: none; }"));
    return button;
}

} // namespace

// Layout ----------------------------------------------------------------------------------

void ElementGridLayout::prepare()
{
    attributes_.clear();
    contentSize_ = {};
    if (!context())
        return;
    const LayoutContext& facts = *context();
    const double width = contentWidth();
    const double inner = std::max(0.0, width - 2 * inset);
    const double placeWidth = fraction * inner;
    const double placeHeight = fraction / aspect * inner;
    const int perRow = std::max(1, int(std::lround(1.0 / fraction)));
    double y = 0;
    for (int section = 0; section < facts.numberOfSections(); ++section) {
        attributes_.append({ElementKind::header, {section, 0}, QRectF(0, y, width, headerHeight)});
        y += headerHeight + inset;
        const int items = facts.numberOfItems(section);
        for (int item = 0; item < items; ++item) {
            const QRectF place(inset + (item % perRow) * placeWidth, y + (item / perRow) * placeHeight, placeWidth,
                               placeHeight);
            attributes_.append({ElementKind::cell, {section, item}, place.adjusted(inset, inset, -inset, -inset)});
        }
        y += ((items + perRow - 1) / perRow) * placeHeight + inset;
    }
    contentSize_ = QSizeF(width, y);
}

QList<LayoutAttributes> ElementGridLayout::layoutAttributesForElementsInRect(const QRectF& rect) const
{
    QList<LayoutAttributes> found;
    for (const LayoutAttributes& attributes : attributes_)
        if (attributes.frame.intersects(rect))
            found.append(attributes);
    return found;
}

std::optional<LayoutAttributes> ElementGridLayout::layoutAttributesForItemAtIndexPath(IndexPath indexPath) const
{
    for (const LayoutAttributes& attributes : attributes_)
        if (attributes.kind == ElementKind::cell && attributes.indexPath == indexPath)
            return attributes;
    return std::nullopt;
}

// The library -----------------------------------------------------------------------------

ElementsViewController::ElementsViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Elements"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x1C, 0x1C, 0x1E));
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);

    headerView = new QWidget(this);
    titleLabel = new QLabel(this);
    titleLabel->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Heavy"), 20));
    titleLabel->setStyleSheet(QStringLiteral("color: white;"));
    closeButton = headerButton(QStringLiteral("✕"), QStringLiteral("closeButton"), this);
    displayModeButton = headerButton(QStringLiteral("◧"), QStringLiteral("displayModeButton"), this);
    importButton = headerButton(QStringLiteral("+"), QStringLiteral("importButton"), this);
    helpButton = headerButton(QStringLiteral("?"), QStringLiteral("helpButton"), this);
    connect(closeButton, &QToolButton::clicked, this, [this] { onClose(); });
    connect(displayModeButton, &QToolButton::clicked, this, [this] { onDisplayModeButton(); });
    connect(importButton, &QToolButton::clicked, this, [this] { onImport(); });
    connect(helpButton, &QToolButton::clicked, this, [this] { onImportHelp(); });

    categoryView = new QWidget(this);
    for (int n = 0; n < 5; ++n) {
        auto* button = new CategoryButton(QRect(0, 0, 80, 36), categoryView);
        button->setObjectName(QStringLiteral("categoryButton%1").arg(n + 1));
        connect(button, &QAbstractButton::clicked, this, [this, n] { onCategory(n + 1); });
        categoryButtons[n] = button;
    }
    dragLabel = new QLabel(QStringLiteral("Drag onto your photo"), this);
    dragLabel->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 13));
    dragLabel->setStyleSheet(QStringLiteral("color: #8E8E93;"));
    elementsView = new QWidget(this);

    // What the view's loading does: icons, types, the grid, the group's icons.
    loadAllIcons();
    loadElementTypes(groupType);
    setupElementCollectionView();
    loadElementIcons(groupType);
    closeButton->setVisible(!sideBarMode);
    sidebarLoaded = true;
    titleLabel->setText(titleFor(groupType));
    updateCategoryButtons(true);
}

ElementsViewController::~ElementsViewController()
{
    if (elementCollectionView) {
        elementCollectionView->setDataSource(nullptr);
        elementCollectionView->setDelegate(nullptr);
    }
}

QString ElementsViewController::titleFor(GroupType group)
{
    switch (group) {
    case GroupType::elements: return QStringLiteral("ELEMENTS");
    case GroupType::overlays: return QStringLiteral("OVERLAYS");
    case GroupType::reflections: return QStringLiteral("WATER");
    default: return QStringLiteral("SKIES");
    }
}

QString ElementsViewController::catalogueGroupName(GroupType group)
{
    switch (group) {
    case GroupType::skies: return QStringLiteral("SKIES");
    case GroupType::elements: return QStringLiteral("ELEMENTS");
    case GroupType::overlays: return QStringLiteral("OVERLAYS");
    case GroupType::reflections: return QStringLiteral("REFLECTION");
    default: return {};
    }
}

double ElementsViewController::tileFraction(bool sidebar)
{
    if (sidebar)
        return 0.5;
    return platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad ? 0.25 : 1.0 / 3.0;
}

void ElementsViewController::reloadElements()
{
    ++reloadCount_;
    // Another group shows from its top with its first tab lit; the same
    // group stays where the user left it.
    const bool otherGroup = loadedGroup_ != groupType;
    elementIcons.clear();
    // The catalogue may have loaded after this library was made.
    loadAllIcons();
    loadElementTypes(groupType);
    loadElementIcons(groupType);
    if (sidebarLoaded)
        titleLabel->setText(titleFor(groupType));
    updateCategoryButtons(otherGroup);
    if (otherGroup && elementCollectionView) {
        elementCollectionView->horizontalScrollBar()->setValue(0);
        elementCollectionView->verticalScrollBar()->setValue(0);
    }
    layoutContent();
}

void ElementsViewController::loadAllIcons()
{
    const platform::Resources& resources = platform::Resources::shared();
    for (const std::shared_ptr<OEElementType>& type : OELoadManager::shared().elementTypes) {
        if (!type || !type->iconPath || allIcons.contains(type->elementID))
            continue;
        const QImage icon = resources.image(*type->iconPath);
        if (!icon.isNull())
            allIcons.insert(type->elementID, icon);
    }
}

void ElementsViewController::loadElementTypes(GroupType group)
{
    loadedGroup_ = group;
    elementTypeArray.clear();
    for (const std::shared_ptr<OEElementType>& type : OELoadManager::shared().elementTypes)
        if (type && type->groupID == qint64(group))
            elementTypeArray.append(type);
}

void ElementsViewController::loadElementIcons(GroupType group)
{
    elementIcons.clear();
    for (const std::shared_ptr<OEElementType>& type : elementTypeArray)
        if (type->groupID == qint64(group) && allIcons.contains(type->elementID))
            elementIcons.insert(type->elementID, allIcons.value(type->elementID));
    QPointer<CollectionView> grid = elementCollectionView;
    platform::Dispatch::main([grid] {
        if (grid)
            grid->reloadData();
    });
}

void ElementsViewController::setupElementCollectionView()
{
    auto layout = std::make_unique<ElementGridLayout>();
    layout->fraction = tileFraction(sideBarMode);
    auto* grid = new CollectionView(std::move(layout), elementsView);
    grid->setObjectName(QStringLiteral("elementCollectionView"));
    grid->setGeometry(QRect(QPoint(0, 0), elementsView->size()));
    grid->setFrameShape(QFrame::NoFrame);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A wheel notch (three steps) moves the tiles by most of a row, not by three points.
    grid->verticalScrollBar()->setSingleStep(wheelStep);
    grid->viewport()->setAutoFillBackground(false);
    grid->setStyleSheet(QStringLiteral("background: transparent;"));
    grid->setDataSource(this);
    grid->setDelegate(this);
    grid->registerCell(cellIdentifier, [] { return new ElementCell(QRect(0, 0, 120, 69)); });
    grid->registerSupplementaryView(ElementKind::header, headerIdentifier, [] { return new SectionHeader2; });
    elementCollectionView = grid;
}

void ElementsViewController::updateCategoryButtons(bool lightFirst)
{
    // Titling a tab dims it; the same group keeps the tab the user lit.
    int lit = 0;
    if (!lightFirst)
        for (int n = 0; n < 5; ++n)
            if (categoryButtons[n]->isActive)
                lit = n;
    const int sections = elementCollectionView ? numberOfSections(elementCollectionView) : 1;
    for (int n = 0; n < 5; ++n) {
        CategoryButton* button = categoryButtons[n];
        const std::shared_ptr<OEElementType> type = n < sections ? elementTypeAt({n, 0}, groupType) : nullptr;
        if (!type || type->categoryID != n) {
            button->hide();
            button->isActive = false;
            continue;
        }
        button->setTitle(type->category.value_or(QString()));
        if (n == lit)
            button->applyActiveLook();
    }
}

std::shared_ptr<OEElementType> ElementsViewController::elementTypeAt(IndexPath indexPath, GroupType group) const
{
    for (const std::shared_ptr<OEElementType>& type : OELoadManager::shared().elementTypes)
        if (type && type->categoryID == indexPath.section && type->categoryItem == indexPath.item
            && type->groupID == qint64(group))
            return type;
    return elementTypeArray.isEmpty() ? nullptr : elementTypeArray.first();
}

// Category buttons ------------------------------------------------------------------------

void ElementsViewController::onCategory(int number)
{
    if (number < 1 || number > 5 || !elementCollectionView || categoryButtons[number - 1]->isHidden())
        return;
    if (number == 5)
        elementCollectionView->reloadData();
    for (CategoryButton* button : categoryButtons) {
        button->isActive = false;
        button->applyInactiveLook();
    }
    CategoryButton* chosen = categoryButtons[number - 1];
    chosen->isActive = true;
    chosen->applyActiveLook();
    elementCollectionView->scrollToItem({number - 1, 0});
    elementCollectionView->layoutIfNeeded();
}

void ElementsViewController::onClose()
{
    platform::ui::Presenter::dismiss(this, false);
}

void ElementsViewController::onDisplayModeButton()
{
    EditorHost::shared().hideSidebar();
}

void ElementsViewController::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Layout ----------------------------------------------------------------------------------

void ElementsViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void ElementsViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A group handed over after the library was made (a sheet the editor
    // presents) takes effect when it comes on screen.
    if (loadedGroup_ != groupType)
        reloadElements();
    layoutContent();
}

void ElementsViewController::layoutContent()
{
    const int w = width();
    const int buttonSize = 36;
    headerView->setGeometry(0, 0, w, 56);
    const bool phone = platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone;
    int right = w - 8;
    for (QToolButton* button : {closeButton, displayModeButton, importButton, helpButton}) {
        if (button == closeButton && sideBarMode)
            continue;
        if (button == displayModeButton && !sideBarMode)
            continue;
        right -= buttonSize;
        button->setGeometry(right, 12, buttonSize, buttonSize);
    }
    titleLabel->setGeometry(phone ? 13 : 20, 12, std::max(0, right - (phone ? 13 : 20)), buttonSize);
    categoryView->setGeometry(0, 56, w, 40);
    const int slot = std::max(1, (w - 10) / 5);
    for (int n = 0; n < 5; ++n)
        categoryButtons[n]->setGeometry(5 + n * slot, 2, slot, buttonSize);
    int top = 96;
    dragLabel->setVisible(sideBarMode);
    if (sideBarMode) {
        dragLabel->setGeometry(20, top, std::max(0, w - 40), 24);
        top += 28;
    }
    closeButton->setVisible(!sideBarMode);
    displayModeButton->setVisible(sideBarMode);
    elementsView->setGeometry(0, top, w, std::max(0, height() - top));
    if (elementCollectionView) {
        if (auto* layout = dynamic_cast<ElementGridLayout*>(elementCollectionView->collectionViewLayout())) {
            const double fraction = tileFraction(sideBarMode);
            if (layout->fraction != fraction) {
                layout->fraction = fraction;
                elementCollectionView->invalidateLayout();
            }
        }
        elementCollectionView->setGeometry(QRect(QPoint(0, 0), elementsView->size()));
    }
}

// Grid ------------------------------------------------------------------------------------

int ElementsViewController::numberOfSections(CollectionView* collectionView)
{
    const QString name = catalogueGroupName(groupType);
    if (collectionView != elementCollectionView || name.isEmpty())
        return 1;
    return int(std::max<qint64>(1, OELoadManager::shared().getCategoryCountByGroupType(name)));
}

int ElementsViewController::numberOfItemsInSection(CollectionView*, int section)
{
    int count = 0;
    for (const std::shared_ptr<OEElementType>& type : OELoadManager::shared().elementTypes)
        if (type && type->groupID == qint64(groupType) && type->categoryID == section)
            ++count;
    return count;
}

CollectionViewCell* ElementsViewController::cellForItemAtIndexPath(CollectionView* collectionView,
                                                                   IndexPath indexPath)
{
    QSizeF size(120, 120 / ElementGridLayout::aspect);
    if (const auto attributes = collectionView->collectionViewLayout()->layoutAttributesForItemAtIndexPath(indexPath))
        size = attributes->frame.size();
    auto* cell = dynamic_cast<ElementCell*>(collectionView->dequeueReusableCell(cellIdentifier, indexPath));
    if (!cell)
        return nullptr;
    cell->thumbnailImageView->setImage(platform::Resources::shared().image(placeholderName));
    cell->videoIconView->setHidden(true);
    const std::shared_ptr<OEElementType> type = elementTypeAt(indexPath, groupType);
    cell->elementID = type ? type->elementID : 0;
    // The tile is found by its element's name, by assistive tools and by tests.
    cell->setAccessibleName(type && type->name ? *type->name : QString());
    if (!type)
        return cell;
    // A tile's icon is its own element's, looked up by ID.
    const auto icon = elementIcons.constFind(type->elementID);
    if (icon != elementIcons.constEnd()) {
        cell->thumbnailImageView->setImage(*icon);
        cell->layoutContent(*type, size.width(), size.height());
        cell->videoIconView->setHidden(!type->videoLayer);
    }
    return cell;
}

CollectionReusableView* ElementsViewController::viewForSupplementaryElement(CollectionView* collectionView,
                                                                            ElementKind kind, IndexPath indexPath)
{
    if (kind != ElementKind::header)
        return nullptr;
    auto* header = dynamic_cast<SectionHeader2*>(
        collectionView->dequeueReusableSupplementaryView(kind, headerIdentifier, indexPath));
    if (!header)
        return nullptr;
    const std::shared_ptr<OEElementType> type = elementTypeAt({indexPath.section, 0}, groupType);
    header->label->setText(type && type->category ? type->category->toUpper() : QString());
    header->label->adjustSize();
    return header;
}

QString ElementsViewController::dragTextForItem(CollectionView*, IndexPath indexPath)
{
    const std::shared_ptr<OEElementType> type = elementTypeAt(indexPath, groupType);
    return type ? QString::number(type->elementID) : QString();
}

bool ElementsViewController::takenByClickInSidebar(const OEElementType& type)
{
    return type.groupID == qint64(GroupType::skies) || type.groupID == qint64(GroupType::reflections);
}

void ElementsViewController::didSelectItemAtIndexPath(CollectionView*, IndexPath indexPath)
{
    const std::shared_ptr<OEElementType> type = elementTypeAt(indexPath, groupType);
    if (sideBarMode) {
        // Elements and overlays are dragged to where they go; a sky has one
        // place and water covers the photo, so a click is enough.
        if (type && delegate && takenByClickInSidebar(*type))
            delegate->selectCatalogueElement(type->elementID);
        return;
    }
    if (type && delegate)
        delegate->selectCatalogueElement(type->elementID);
    onClose();
}

// Import and paste ------------------------------------------------------------------------

void ElementsViewController::onImport()
{
    auto* menu = new platform::ui::ActionSheet(QString(), importMessage, platform::ui::ActionSheet::Style::actionSheet);
    QPointer<ElementsViewController> self(this);
    menu->addAction(QStringLiteral("Import Sky"), platform::ui::ActionSheet::ActionStyle::defaultStyle, [self] {
        if (self)
            self->presentImportPicker(true);
    });
    menu->addAction(QStringLiteral("Import Layer"), platform::ui::ActionSheet::ActionStyle::defaultStyle, [self] {
        if (self)
            self->presentImportPicker(false);
    });
    menu->addAction(QStringLiteral("Paste Sky from Clipboard"), platform::ui::ActionSheet::ActionStyle::defaultStyle,
                    [self] {
                        if (self)
                            self->pasteSkyFromClipboard();
                    });
    menu->addAction(QStringLiteral("Paste Layer from Clipboard"),
                    platform::ui::ActionSheet::ActionStyle::defaultStyle, [self] {
                        if (self)
                            self->pasteLayerFromClipboard();
                    });
    menu->addAction(QStringLiteral("Cancel"), platform::ui::ActionSheet::ActionStyle::cancel);
    menu->present(this, importButton);
}

void ElementsViewController::presentImportPicker(bool sky)
{
    QPointer<ElementsViewController> self(this);
    auto* picker = new DocumentPickerViewController(
        MainViewController::importLayerTypes(),
        [self, sky](const QString& path) {
            if (!self)
                return;
            if (sky)
                self->importSkyFile(path);
            else
                self->importLayerFile(path);
        },
        [] {}, this);
    picker->present(this, false);
}

void ElementsViewController::importSkyFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    const platform::DecodedImage decoded =
        platform::readImageFile(path, MainViewController::importedPictureLimits());
    if (!decoded.ok()) {
        platform::platformLog(QStringLiteral("Cannot use the picture: ") + decoded.error);
        return;
    }
    handOver(decoded.image, true);
}

void ElementsViewController::importLayerFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    const platform::DecodedImage decoded =
        platform::readImageFile(path, MainViewController::importedPictureLimits());
    if (!decoded.ok()) {
        platform::platformLog(QStringLiteral("Cannot use the picture: ") + decoded.error);
        return;
    }
    handOver(decoded.image, false);
}

void ElementsViewController::pasteSkyFromClipboard()
{
    const QImage picture = MainViewController::pasteboardPicture();
    if (!picture.isNull())
        handOver(picture, true);
}

void ElementsViewController::pasteLayerFromClipboard()
{
    const QImage picture = MainViewController::pasteboardPicture();
    if (!picture.isNull())
        handOver(picture, false);
}

void ElementsViewController::handOver(const QImage& picture, bool sky)
{
    if (delegate) {
        if (sky)
            delegate->addImportedSky(picture);
        else
            delegate->addImportedElement(picture, false);
    }
    onClose();
}

void ElementsViewController::onImportHelp()
{
    auto* card = new QuellAlertController(QStringLiteral("How to import your own sky or layer"), importMessage,
                                          platform::Resources::shared().image(QStringLiteral("importLayersHelp.jpg")),
                                          QuellAlertControllerStyle::standard);
    card->dismissWithBackgroudTouch = true;
    card->addAction(new QuellAlertAction(platform::ui::localizedString(QStringLiteral("OK")),
                                         QuellAlertActionStyle::cancel, [] {}));
    card->present(this, true);
}

void ElementsViewController::imagePickerController(ImagePickerController& picker, const QVariantMap& info)
{
    const QImage picture = info.value(ImagePickerController::originalImageKey).value<QImage>();
    if (picture.isNull())
        return;
    if (delegate) {
        if (importingSky)
            delegate->addImportedSky(picture);
        else
            delegate->addImportedElement(picture, false);
    }
    picker.dismiss(true);
    onClose();
}

void ElementsViewController::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    picker.dismiss(false);
}
