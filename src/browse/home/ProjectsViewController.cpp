#include "browse/home/ProjectsViewController.h"

#include "browse/home/ProjectOpening.h"
#include "platform/ui/PopupContentSize.h"

#include "ai/image/DemoImageView.h"
#include "ai/image/KestruneDelegate.h"
#include "browse/home/ProjectCell.h"
#include "browse/home/ProjectCellThumbnailView.h"
#include "browse/home/ProjectPreviewViewController.h"
#include "browse/home/ProjectsViewControllerLayout.h"
#include "browse/home/WindowSizeToggle.h"
#include "editor/EditorHost.h"
#include "editor/MainViewController.h"
#include "media/DocumentPickerViewController.h"
#include "model/OEImageProperties.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "platform/ui/TypeIdentifiers.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLEntry.h"
#include "storage/PDLMetadata.h"
#include "widgets/controls/CollectionViewFlowLayout.h"
#include "widgets/controls/RefreshControl.h"
#include "widgets/controls/SelectionFeedbackGenerator.h"
#include "widgets/feedback/alerts/QuellAlertAction.h"
#include "widgets/feedback/alerts/QuellAlertController.h"
#include "widgets/feedback/helpers/ViewHelpers.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QWidgetAction>

namespace {

using platform::ui::localizedString;

constexpr int kHeaderHeight = 90;
constexpr int kFooterHeight = 60;
constexpr int kEditPanelHeight = 64;

bool isTablet() { return platform::ui::currentIdiom() != platform::ui::DeviceIdiom::phone; }

QString headerFontName() { return QStringLiteral("Avenir-Light"); }

// Title text with 3 points between letters.
void setKernedText(QLabel* label, const QString& text)
{
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    label->setFont(font);
    label->setText(text);
}

QPushButton* symbolButton(QWidget* parent, const QString& objectName, const QString& symbol)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setIcon(platform::ui::systemSymbol(symbol));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                         "QPushButton:pressed { background: rgba(255,255,255,40); border-radius: 8px; }"));
    return button;
}

QPushButton* panelButton(QWidget* parent, const QString& objectName, const QString& title, const QString& symbol)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setIcon(platform::ui::systemSymbol(symbol));
    button->setIconSize(QSize(18, 18));
    button->setFont(platform::ui::fontNamed(headerFontName(), 15));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(40);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(255,255,255,28); border: 1px solid rgba(255,255,255,70);"
        " border-radius: 10px; padding: 0 18px; }"
        "QPushButton:pressed { background: rgba(255,255,255,60); }"));
    return button;
}

// A menu entry with a symbol; destructive entries are red.
QAction* addMenuEntry(QMenu* menu, const QString& title, const QString& symbol, bool destructive)
{
    const QColor colour = destructive ? QColor(255, 69, 58) : QColor(Qt::white);
    auto* action = new QWidgetAction(menu);
    action->setText(title);
    action->setIcon(platform::ui::systemSymbol(symbol, colour));
    auto* button = new QToolButton(menu);
    button->setText(title);
    button->setIcon(action->icon());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFont(platform::ui::fontNamed(headerFontName(), 14));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 7px 14px; text-align: left; }"
                                         "QToolButton:hover { background: rgba(255,255,255,30); }")
                              .arg(colour.name()));
    QObject::connect(button, &QToolButton::clicked, menu, [menu, action] {
        menu->close();
        action->trigger();
    });
    action->setDefaultWidget(button);
    menu->addAction(action);
    return action;
}

// The prompt stored in a project's image properties: nothing when the data
// holds none (an empty prompt) or when they cannot be read.
std::optional<QString> promptOf(const PDLData& data)
{
    if (!data.ipData)
        return QString();
    QString error;
    const std::optional<OEImageProperties> properties = OEImageProperties::fromBinaryPlist(*data.ipData, &error);
    if (!properties) {
        platform::debugLog(QStringLiteral("loadProject - Error decoding image properties data"));
        return std::nullopt;
    }
    return properties->prompt;
}

QImage thumbnailOf(const std::shared_ptr<PDLEntry>& entry)
{
    return entry && entry->metadata ? entry->metadata->thumbnail : QImage();
}

} // namespace

ProjectsViewController::ProjectsViewController(QWidget* parent)
    : QWidget(parent), refreshControl(new RefreshControl), feedbackGenerator(new SelectionFeedbackGenerator(this))
{
    buildViews();
}

ProjectsViewController::~ProjectsViewController()
{
    stopObserving();
    if (collectionView) {
        collectionView->setDataSource(nullptr);
        collectionView->setDelegate(nullptr);
    }
}

// --- Views -------------------------------------------------------------------------

void ProjectsViewController::buildViews()
{
    setObjectName(QStringLiteral("ProjectsViewController"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    projectsView = new QWidget(this);
    projectsView->setObjectName(QStringLiteral("projectsView"));

    headerView = new QWidget(this);
    headerView->setObjectName(QStringLiteral("headerView"));
    auto* header = new QHBoxLayout(headerView);
    header->setContentsMargins(24, 10, 24, 10);
    contextMenuIcon = symbolButton(headerView, QStringLiteral("contextMenuIcon"), QStringLiteral("ellipsis"));
    // Hidden in edit mode; the title stays centred.
    QSizePolicy keepRoom = contextMenuIcon->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    contextMenuIcon->setSizePolicy(keepRoom);
    closeButton = symbolButton(headerView, QStringLiteral("closeButton"), QStringLiteral("xmark"));
    closeButton->setAccessibleName(QStringLiteral("Close"));
    closeButton->setToolTip(closeButton->accessibleName());
    expandWindowButton = symbolButton(headerView, QStringLiteral("expandWindowButton"),
                                      QStringLiteral("arrow.up.left.and.down.right.and.arrow.up.right.and.down.left"));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titleLabel = new QLabel(headerView);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setFont(platform::ui::fontNamed(headerFontName(), 24));
    titleLabel->setStyleSheet(QStringLiteral("color: white;"));
    subTitleLabel = new QLabel(headerView);
    subTitleLabel->setObjectName(QStringLiteral("subTitleLabel"));
    subTitleLabel->setAlignment(Qt::AlignCenter);
    subTitleLabel->setFont(platform::ui::fontNamed(headerFontName(), 13));
    subTitleLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,150);"));
    titles->addWidget(titleLabel);
    titles->addWidget(subTitleLabel);
    header->addWidget(contextMenuIcon);
    header->addStretch(1);
    header->addLayout(titles);
    header->addStretch(1);
    header->addWidget(expandWindowButton);
    header->addWidget(closeButton);

    editPanel = new QWidget(this);
    editPanel->setObjectName(QStringLiteral("editPanel"));
    auto* panel = new QHBoxLayout(editPanel);
    panel->setContentsMargins(20, 12, 20, 12);
    panel->setSpacing(16);
    editDeleteButton = panelButton(editPanel, QStringLiteral("editDeleteButton"), localizedString(QStringLiteral("Delete")),
                                   QStringLiteral("trash"));
    editCancelButton = panelButton(editPanel, QStringLiteral("editCancelButton"), localizedString(QStringLiteral("Cancel")),
                                   QStringLiteral("xmark"));
    panel->addStretch(1);
    panel->addWidget(editDeleteButton);
    panel->addWidget(editCancelButton);
    panel->addStretch(1);

    footerView = new QWidget(this);
    footerView->setObjectName(QStringLiteral("footerView"));
    auto* footer = new QHBoxLayout(footerView);
    footerHomeButton = symbolButton(footerView, QStringLiteral("footerHomeButton"), QStringLiteral("infinity"));
    footerNewButton = symbolButton(footerView, QStringLiteral("footerNewButton"), QStringLiteral("plus"));
    footerProjectsButton = symbolButton(footerView, QStringLiteral("footerProjectsButton"),
                                        QStringLiteral("square.grid.3x3"));
    footer->addWidget(footerHomeButton);
    footer->addWidget(footerNewButton);
    footer->addWidget(footerProjectsButton);
    footerView->hide();

    connect(closeButton, &QPushButton::clicked, this, &ProjectsViewController::onClose);
    connect(contextMenuIcon, &QPushButton::clicked, this, &ProjectsViewController::onContextMenuIcon);
    connect(expandWindowButton, &QPushButton::clicked, this, &ProjectsViewController::onExpandWindow);
    connect(editDeleteButton, &QPushButton::clicked, this, &ProjectsViewController::onEditDelete);
    connect(editCancelButton, &QPushButton::clicked, this, &ProjectsViewController::onEditCancel);

    // Loading the view.
    setupCollectionView();
    setWindowTitle(QStringLiteral("PROJECTS"));
    refreshControl->setScrollArea(collectionView);
    connect(refreshControl, &RefreshControl::valueChanged, this, &ProjectsViewController::startRefresh);
    setTitles(QStringLiteral("PROJECTS"), QStringLiteral("Right click for options"));
    ViewHelpers::addBlurBackground(headerView, ViewHelpers::BlurStyle::dark);
    ViewHelpers::addBlurBackground(editPanel, ViewHelpers::BlurStyle::dark);
    editPanel->hide();
    expandWindowButton->show();

    headerView->raise();
    editPanel->raise();
    layoutViews();
}

void ProjectsViewController::setupCollectionView()
{
    auto layout = std::make_unique<CollectionViewFlowLayout>();
    layout_ = layout.get();
    layout_->itemSize = QSizeF(64, 64);
    layout_->minimumInteritemSpacing = 0;
    layout_->minimumLineSpacing = 0;
    layout_->sectionInset = QMarginsF(0, 55, 0, 77);
    collectionView = new CollectionView(std::move(layout), projectsView);
    collectionView->setObjectName(QStringLiteral("collectionView"));
    collectionView->setFrameShape(QFrame::NoFrame);
    // The grid's sizes are worked out for the screen's whole width, so no
    // scroll bar may take a strip of it; the wheel, trackpad and keys scroll.
    collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = collectionView->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Window, Qt::black);
    collectionView->setPalette(pal);
    collectionView->viewport()->setAutoFillBackground(false);
    collectionView->registerCell(QString::fromLatin1(ProjectCell::reuseIdentifier),
                                 [] { return new ProjectCell; });
    applyGridGeometry();
    collectionView->setDataSource(this);
    collectionView->setDelegate(this);
    collectionView->setAllowsSelection(true);
    collectionView->setAllowsMultipleSelection(true);
    collectionView->viewport()->installEventFilter(this);
    collectionView->reloadData();
}

void ProjectsViewController::setTitles(const QString& title, const QString& subtitle)
{
    setKernedText(titleLabel, title);
    subTitleLabel->setText(subtitle);
}

void ProjectsViewController::layoutViews()
{
    const QRect bounds = rect();
    projectsView->setGeometry(bounds);
    if (collectionView)
        collectionView->setGeometry(QRect(QPoint(0, 0), projectsView->size()));
    headerView->setGeometry(0, 0, bounds.width(), kHeaderHeight);
    footerView->setGeometry(0, bounds.height() - kFooterHeight, bounds.width(), kFooterHeight);
    editPanel->setGeometry(0, bounds.height() - kEditPanelHeight - 20, bounds.width(), kEditPanelHeight);
}

void ProjectsViewController::applyGridGeometry()
{
    const classic_projects::GridGeometry g = classic_projects::gridGeometry(width(), isTablet());
    layout_->itemSize = QSizeF(g.side, g.side);
    layout_->minimumLineSpacing = g.lineSpacing;
    layout_->minimumInteritemSpacing = g.interitemSpacing;
    layout_->sectionInset = g.sectionInset;
    collectionView->invalidateLayout();
}

void ProjectsViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutViews();
    applyGridGeometry();
    collectionView->layoutIfNeeded();
    // The cells on screen keep their rows; their thumbnails take the new side.
    const int side = classic_projects::gridGeometry(width(), isTablet()).side;
    for (CollectionViewCell* cell : collectionView->visibleCells()) {
        if (auto* projectCell = qobject_cast<ProjectCell*>(cell))
            projectCell->placeThumbnail(side);
    }
}

// --- Appearing and disappearing ---------------------------------------------------------

void ProjectsViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    layoutViews();
    refreshDocuments();
    startObserving();
}

void ProjectsViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    stopObserving();
}

void ProjectsViewController::startObserving()
{
    if (observing_)
        return;
    observing_ = true;
    auto& center = platform::NotificationCenter::shared();
    observerTokens_.append(center.observe(QString::fromLatin1(DocumentManager::updateNotification), this,
                                          [this](const QString&, const QVariantMap&) { refreshDocuments(); }));
    activeConnection_ = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                [this](Qt::ApplicationState state) {
                                    if (state == Qt::ApplicationActive)
                                        refreshDocuments();
                                });
}

void ProjectsViewController::stopObserving()
{
    observing_ = false;
    for (int token : std::as_const(observerTokens_))
        platform::NotificationCenter::shared().remove(token);
    observerTokens_.clear();
    disconnect(activeConnection_);
}

// --- The list ---------------------------------------------------------------------------

void ProjectsViewController::refreshDocuments()
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    if (!library.objects.isEmpty())
        objects = library.getSortedObjects();
    QPointer<ProjectsViewController> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->reloadCollection();
    });
    refreshControl->endRefreshing();
}

void ProjectsViewController::startRefresh()
{
    platform::debugLog(
        QStringLiteral("startRefresh ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^"));
    DocumentManager::sharedDocumentManager().refresh();
}

void ProjectsViewController::reloadCollection()
{
    applyGridGeometry();
    collectionView->reloadData();
    collectionView->invalidateLayout();
    collectionView->layoutIfNeeded();
}

void ProjectsViewController::relayoutCollection()
{
    applyGridGeometry();
    collectionView->reloadData();
    collectionView->viewport()->update();
    collectionView->layoutIfNeeded();
}

void ProjectsViewController::refillFromLibrary()
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    if (!library.objects.isEmpty())
        objects = library.getSortedObjects();
    reloadCollection();
}

void ProjectsViewController::fillIfEmpty()
{
    if (!objects.isEmpty())
        return;
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    if (!library.objects.isEmpty())
        objects = library.getSortedObjects();
}

int ProjectsViewController::numberOfItemsInSection(CollectionView*, int)
{
    fillIfEmpty();
    if (objects.isEmpty()) {
        platform::debugLog(QStringLiteral("You haven't created any Projects yet."));
        return 0;
    }
    return int(objects.size());
}

CollectionViewCell* ProjectsViewController::cellForItemAtIndexPath(CollectionView* view, IndexPath indexPath)
{
    fillIfEmpty();
    auto* cell = qobject_cast<ProjectCell*>(
        view->dequeueReusableCell(QString::fromLatin1(ProjectCell::reuseIdentifier), indexPath));
    if (!cell || indexPath.item < 0 || indexPath.item >= objects.size())
        return cell;
    const std::shared_ptr<PDLEntry>& row = objects[indexPath.item];
    cell->thumbnailImageView->setImage(thumbnailOf(row));
    cell->titleLabel->setText(row->version ? classic_projects::dateLabel(row->version->modificationDate) : QString());
    cell->entry = row;
    cell->delegate = this;
    cell->placeThumbnail(classic_projects::gridGeometry(width(), isTablet()).side);
    cell->showSelectionBorder(row->isSelected);
    return cell;
}

void ProjectsViewController::didSelectItemAtIndexPath(CollectionView* view, IndexPath indexPath)
{
    feedbackGenerator->selectionChanged();
    if (indexPath.item < 0 || indexPath.item >= objects.size())
        return;
    const std::shared_ptr<PDLEntry> row = objects[indexPath.item];
    if (editMode) {
        if (auto* cell = qobject_cast<ProjectCell*>(view->cellForItemAtIndexPath(indexPath)))
            cell->showSelectionBorder(true);
        row->isSelected = true;
    } else {
        selectedEntry = row;
        openProjectViewer(row);
    }
}

void ProjectsViewController::didDeselectItemAtIndexPath(CollectionView* view, IndexPath indexPath)
{
    if (!editMode || indexPath.item < 0 || indexPath.item >= objects.size())
        return;
    if (auto* cell = qobject_cast<ProjectCell*>(view->cellForItemAtIndexPath(indexPath)))
        cell->showSelectionBorder(false);
    objects[indexPath.item]->isSelected = false;
}

// --- Opening a project ----------------------------------------------------------------------

void ProjectsViewController::readProject(const std::shared_ptr<PDLEntry>& row,
                                         std::function<void(std::shared_ptr<PDLData>)> done)
{
    if (!row)
        return;
    const QString url = row->fileURL;
    QPointer<ProjectsViewController> self(this);
    platform::Dispatch::global([self, url, done = std::move(done)] {
        std::shared_ptr<PDLData> data;
        PDLDocument document(url);
        if (document.open()) {
            data = document.data();
            document.close();
        }
        platform::Dispatch::main([self, data, done] {
            if (self)
                done(data);
        });
    });
}

void ProjectsViewController::openProjectViewer(const std::shared_ptr<PDLEntry>& row)
{
    readProject(row, [this](std::shared_ptr<PDLData> data) {
        // A project without a picture is not opened.
        if (!data || data->photo.isNull())
            return;
        auto* viewer = new DemoImageView;
        viewer->image = data->photo;
        viewer->prompt = promptOf(*data).value_or(QString());
        viewer->entry = selectedEntry;
        viewer->projectDelegate = this;
        platform::ui::Presenter::present(viewer, this, popupSheet());
    });
}

void ProjectsViewController::editProject(const std::shared_ptr<PDLEntry>& entry)
{
    readProject(entry, [this, entry](std::shared_ptr<PDLData> data) {
        // A project without a picture is not opened (and does not become the
        // current project, so the editor's next save cannot write over it).
        if (!data || data->photo.isNull())
            return;
        DocumentManager::sharedDocumentManager().currentDocName = entry->fileName();
        if (MainViewController* editor = EditorHost::shared().mainViewController)
            editor->openDocument(*data);
        QPointer<ProjectsViewController> self(this);
        dismissPresented([self] {
            if (self && self->delegate)
                self->delegate->closeBrowser();
        });
    });
}

void ProjectsViewController::recreateImage(const QString& prompt)
{
    if (delegate)
        delegate->recreateImage(prompt);
}

void ProjectsViewController::createVideo(const QImage& image)
{
    dismissPresented({});
    if (delegate)
        delegate->createVideo(image);
}

void ProjectsViewController::dismissPresented(std::function<void()> completion)
{
    QWidget* shown = platform::ui::Presenter::presentedScreen(this);
    platform::ui::Presenter::dismiss(shown ? shown : this, false, std::move(completion));
}

// --- Copy Prompt -------------------------------------------------------------------------------

void ProjectsViewController::copyPrompt(const std::shared_ptr<PDLEntry>& row)
{
    feedbackGenerator->selectionChanged();
    readProject(row, [this](std::shared_ptr<PDLData> data) {
        if (!data || !data->ipData)
            return;
        const std::optional<QString> prompt = promptOf(*data);
        if (!prompt || prompt->size() <= 2)
            return;
        platform::ui::Pasteboard::general().setString(*prompt);
        QPointer<ProjectsViewController> self(this);
        platform::Dispatch::main([self] {
            if (self)
                self->showPromptCopied();
        });
    });
}

void ProjectsViewController::showPromptCopied()
{
    auto* hud = new PDLProgressHUD(rect(), this);
    hud->raise();
    hud->removeFromSuperViewOnHide = true;
    hud->label->setText(QStringLiteral("Prompt Copied!"));
    hud->show(true);
    hud2 = hud;
    hud->showStatus(QStringLiteral("Prompt Copied!"),
                    platform::ui::systemSymbolImage(QStringLiteral("doc.on.doc"), 24, Qt::white,
                                                    platform::ui::SymbolWeight::thin));
    QPointer<ProjectsViewController> self(this);
    platform::Dispatch::mainAfter(promptCopiedDuration, [self] {
        if (!self)
            return;
        if (PDLProgressHUD* top = PDLProgressHUD::hudForView(self)) {
            top->removeFromSuperViewOnHide = true;
            top->hide(false);
        }
    });
}

// --- Duplicate and delete -------------------------------------------------------------------------

void ProjectsViewController::duplicateSelectedProject()
{
    if (!selectedEntry)
        return;
    DocumentManager::sharedDocumentManager().copyProject(selectedEntry->fileURL);
    QPointer<ProjectsViewController> self(this);
    platform::Dispatch::mainAfter(refillAfterChange, [self] {
        if (self)
            self->refillFromLibrary();
    });
}

void ProjectsViewController::confirmDeleteProject()
{
    if (!selectedEntry)
        return;
    presentDeleteDialog(1, thumbnailOf(selectedEntry), &ProjectsViewController::deleteSelectedProject);
}

void ProjectsViewController::presentDeleteDialog(int count, const QImage& thumbnail,
                                                 void (ProjectsViewController::*onDelete)())
{
    const classic_projects::DeleteDialogText text = classic_projects::deleteDialogText(count);
    auto* alert = new QuellAlertController(text.title, text.description, text.showsThumbnail ? thumbnail : QImage(),
                                           QuellAlertControllerStyle::standard);
    alert->dismissWithBackgroudTouch = true;
    QPointer<ProjectsViewController> self(this);
    alert->addAction(new QuellAlertAction(localizedString(QStringLiteral("Delete")), QuellAlertActionStyle::normal,
                                          [self, onDelete] {
                                              if (self)
                                                  (self.data()->*onDelete)();
                                          }));
    alert->addAction(new QuellAlertAction(localizedString(QStringLiteral("Cancel")), QuellAlertActionStyle::cancel));
    alert->present(this, true);
}

void ProjectsViewController::deleteSelectedProject()
{
    if (!selectedEntry)
        return;
    project_opening::detachEditorFrom(selectedEntry->fileURL);
    DocumentManager::sharedDocumentManager().deleteProject(selectedEntry->fileURL);
    objects.removeAll(selectedEntry);
    selectedEntry.reset();
    QPointer<ProjectsViewController> self(this);
    platform::Dispatch::mainAfter(refillAfterChange, [self] {
        if (self)
            self->refillFromLibrary();
    });
}

void ProjectsViewController::onProjectOptions(const std::shared_ptr<PDLEntry>& entry)
{
    platform::debugLog(QStringLiteral("onProjectOptions was pressed"));
    selectedEntry = entry;
    const QString date =
        entry && entry->version ? classic_projects::dateLabel(entry->version->modificationDate) : QString();
    auto* alert = new QuellAlertController(QString(), date, thumbnailOf(entry), QuellAlertControllerStyle::standard);
    alert->dismissWithBackgroudTouch = true;
    QPointer<ProjectsViewController> self(this);
    const platform::Resources& resources = platform::Resources::shared();
    alert->addAction(new QuellAlertAction(localizedString(QStringLiteral("Duplicate")), QuellAlertActionStyle::normal,
                                          resources.image(QStringLiteral("project-copy-icon.png")), [self] {
                                              if (self)
                                                  self->duplicateSelectedProject();
                                          }));
    alert->addAction(new QuellAlertAction(localizedString(QStringLiteral("Delete")), QuellAlertActionStyle::normal,
                                          resources.image(QStringLiteral("project-delete-icon.png")), [self] {
                                              platform::Dispatch::main([self] {
                                                  if (self)
                                                      self->confirmDeleteProject();
                                              });
                                          }));
    alert->addAction(new QuellAlertAction(localizedString(QStringLiteral("Cancel")), QuellAlertActionStyle::cancel,
                                          resources.image(QStringLiteral("project-cancel-icon.png"))));
    alert->present(this, true);
}

// --- Edit mode ---------------------------------------------------------------------------------------

void ProjectsViewController::onContextMenuIcon() { showProjectsMenu(); }

void ProjectsViewController::showProjectsMenu()
{
    using platform::ui::ActionSheet;
    auto* sheet = new ActionSheet(QStringLiteral("Project Options"), QString(), ActionSheet::Style::actionSheet);
    QPointer<ProjectsViewController> self(this);
    sheet->addAction(QStringLiteral("Select Projects ..."), ActionSheet::ActionStyle::defaultStyle, [self] {
        if (!self)
            return;
        self->feedbackGenerator->selectionChanged();
        self->editMode = !self->editMode;
        self->updateEditMode();
    });
    sheet->addAction(QStringLiteral("Import Project"), ActionSheet::ActionStyle::defaultStyle, [self] {
        if (self)
            self->importProjectFile();
    });
    if (isTablet()) {
        sheet->addAction(QStringLiteral("Refresh"), ActionSheet::ActionStyle::defaultStyle, [self] {
            if (self)
                self->startRefresh();
        });
    }
    sheet->addAction(localizedString(QStringLiteral("Cancel")), ActionSheet::ActionStyle::cancel);
    sheet->present(this, isTablet() ? contextMenuIcon : nullptr);
}

void ProjectsViewController::updateEditMode()
{
    if (editMode) {
        editPanel->show();
        editPanel->raise();
        setTitles(localizedString(QStringLiteral("EDIT MODE")), QStringLiteral("Click projects to edit"));
        collectionView->setAllowsSelection(true);
        collectionView->setAllowsMultipleSelection(true);
        contextMenuIcon->hide();
    } else {
        editPanel->hide();
        setTitles(QStringLiteral("PROJECTS"), QStringLiteral("Right click for options"));
        collectionView->setAllowsSelection(true);
        collectionView->setAllowsMultipleSelection(false);
        clearSelection();
        contextMenuIcon->show();
    }
}

void ProjectsViewController::clearSelection()
{
    for (const auto& row : std::as_const(objects))
        row->isSelected = false;
    for (CollectionViewCell* cell : collectionView->visibleCells()) {
        if (auto* projectCell = qobject_cast<ProjectCell*>(cell))
            projectCell->showSelectionBorder(false);
    }
}

void ProjectsViewController::onEditCancel()
{
    feedbackGenerator->selectionChanged();
    editPanel->hide();
    editMode = false;
    updateEditMode();
    clearSelection();
}

void ProjectsViewController::onEditDelete() { confirmDeleteMarked(); }

void ProjectsViewController::confirmDeleteMarked()
{
    QList<std::shared_ptr<PDLEntry>> marked;
    for (const auto& row : std::as_const(objects))
        if (row->isSelected)
            marked.append(row);
    if (marked.isEmpty())
        return;
    presentDeleteDialog(int(marked.size()), thumbnailOf(marked.first()),
                        &ProjectsViewController::deleteMarkedProjects);
}

void ProjectsViewController::deleteMarkedProjects()
{
    editPanel->hide();
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    QList<std::shared_ptr<PDLEntry>> kept;
    for (const auto& row : std::as_const(objects)) {
        if (row->isSelected) {
            project_opening::detachEditorFrom(row->fileURL);
            library.deleteProject(row->fileURL);
        }
        else
            kept.append(row);
    }
    objects = kept;
    selectedEntry.reset();
    QPointer<ProjectsViewController> self(this);
    platform::Dispatch::mainAfter(refreshAfterMarkedDelete, [self] {
        if (self)
            self->refreshDocuments();
    });
    editMode = false;
    updateEditMode();
}

// --- Import ------------------------------------------------------------------------------------------

QStringList ProjectsViewController::importTypes()
{
    return {QStringLiteral("public.image"), QStringLiteral("png"),       QStringLiteral("jpg"),
            QStringLiteral("jpeg"),         QStringLiteral("tiff"),      QStringLiteral("tif"),
            QStringLiteral("bmp"),          QStringLiteral("vlm"),       QString::fromLatin1(platform::ui::kProjectPackageType),
            QStringLiteral("public.png"),   QStringLiteral("public.jpeg")};
}

void ProjectsViewController::importProjectFile()
{
    QPointer<ProjectsViewController> self(this);
    auto* picker = new DocumentPickerViewController(
        importTypes(),
        [self](const QString& path) {
            if (self)
                self->handlePickedProjectFile(path);
        },
        [] { platform::debugLog(QStringLiteral("dismiss")); }, this);
    picker->allowsMultipleSelection = false;
    picker->present(this, false);
}

void ProjectsViewController::handlePickedProjectFile(const QString& url)
{
    platform::debugLog(QStringLiteral("url : ") + url);
    if (!classic_projects::isProjectPackagePath(url)) {
        platform::debugLog(QStringLiteral("Incorrect file extension. Project file must be *.vlm"));
        using platform::ui::ActionSheet;
        auto* alert = new ActionSheet(QStringLiteral("Project Import Failed!"),
                                      QStringLiteral("Incorrect file type. Project file must be *.vlm"),
                                      ActionSheet::Style::alert);
        alert->addAction(QStringLiteral("OK"), ActionSheet::ActionStyle::defaultStyle);
        alert->present(this);
        return;
    }
    DocumentManager::sharedDocumentManager().importProject(url);
    QPointer<ProjectsViewController> self(this);
    platform::Dispatch::mainAfter(refillAfterImport, [self] {
        if (self)
            self->refillFromLibrary();
    });
}

// --- Context menu ----------------------------------------------------------------------------------------

QMenu* ProjectsViewController::contextMenuForItem(IndexPath indexPath)
{
    if (editMode || indexPath.item < 0 || indexPath.item >= objects.size())
        return nullptr;
    feedbackGenerator->selectionChanged();
    selectedEntry = objects[indexPath.item];

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("projectContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu { background: rgb(36,36,38); border: 1px solid rgba(255,255,255,40);"
                                       " border-radius: 12px; padding: 0; }"
                                       "QMenu::separator { height: 6px; background: rgba(0,0,0,120); }"));
    const QImage thumbnail = thumbnailOf(selectedEntry);
    if (!thumbnail.isNull()) {
        auto* preview = new QWidgetAction(menu);
        preview->setObjectName(QStringLiteral("previewAction"));
        preview->setDefaultWidget(new ProjectPreviewViewController(thumbnail, menu));
        menu->addAction(preview);
        menu->addSeparator();
    }
    QPointer<ProjectsViewController> self(this);
    connect(addMenuEntry(menu, localizedString(QStringLiteral("Copy Prompt")), QStringLiteral("doc.on.doc"), false),
            &QAction::triggered, this, [self] {
                if (self)
                    self->copyPrompt(self->selectedEntry);
            });
    connect(addMenuEntry(menu, localizedString(QStringLiteral("Open")), QStringLiteral("doc"), false),
            &QAction::triggered, this, [self] {
                if (self)
                    self->openProjectViewer(self->selectedEntry);
            });
    connect(addMenuEntry(menu, localizedString(QStringLiteral("Duplicate")), QStringLiteral("plus.square.on.square"),
                         false),
            &QAction::triggered, this, [self] {
                if (self)
                    self->duplicateSelectedProject();
            });
    menu->addSeparator();
    connect(addMenuEntry(menu, localizedString(QStringLiteral("Delete")), QStringLiteral("trash"), true),
            &QAction::triggered, this, [self] {
                if (self)
                    self->confirmDeleteProject();
            });
    return menu;
}

bool ProjectsViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (collectionView && watched == collectionView->viewport() && event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        const std::optional<IndexPath> indexPath = collectionView->indexPathForItemAtPoint(menuEvent->pos());
        if (indexPath) {
            if (QMenu* menu = contextMenuForItem(*indexPath))
                menu->popup(menuEvent->globalPos());
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Header actions ------------------------------------------------------------------------------------------

void ProjectsViewController::onClose()
{
    stopObserving();
    clearSelection();
    platform::ui::Presenter::dismiss(this, false);
}

void ProjectsViewController::onExpandWindow()
{
    if (!toggleWindowSize(kestruneDelegate))
        return;
    QPointer<ProjectsViewController> self(this);
    platform::Dispatch::mainAfter(relayoutAfterWindowToggle, [self] {
        if (self)
            self->relayoutCollection();
    });
}
