#include "browse/home/ProjectsView.h"

#include "browse/home/ProjectOpening.h"

#include "ai/video/ModelManager.h"
#include "browse/home/BusyThumbnail.h"
#include "browse/home/ProjectDetailView2.h"
#include "browse/home/ProjectsGrid.h"
#include "model/OEImageProperties.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

constexpr double refreshDelay = 0.2;
constexpr double openDelay = 0.1;

QToolButton* symbolButton(const QString& symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(platform::ui::systemSymbol(symbol, QColor(255, 255, 255, 153)));
    button->setIconSize(QSize(22, 22));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A menu entry drawn as text beside a symbol in one colour.
QAction* menuEntry(QMenu* menu, const QString& text, const QString& symbol, const QColor& colour)
{
    auto* action = new QWidgetAction(menu);
    action->setText(text);
    auto* button = new QToolButton(menu);
    button->setText(text);
    button->setIcon(platform::ui::systemSymbol(symbol, colour));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 6px 12px; text-align: left; }"
                                         "QToolButton:hover { background: rgba(255,255,255,30); }")
                              .arg(colour.name()));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QObject::connect(button, &QToolButton::clicked, menu, [menu, action] {
        menu->close();
        action->trigger();
    });
    action->setDefaultWidget(button);
    menu->addAction(action);
    return action;
}

} // namespace

ProjectsView::ProjectsView(Action onRecreate, Action onEditProject, Action onCreateVideo, Action onUpscale,
                           ModelManager& model, QWidget* parent)
    : QWidget(parent), onRecreate(std::move(onRecreate)), onEditProject(std::move(onEditProject)),
      onCreateVideo(std::move(onCreateVideo)), onUpscale(std::move(onUpscale)), model(&model),
      tablet_(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad), lastComplete_(model.isComplete())
{
    setObjectName(QStringLiteral("ProjectsView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    const int inset = tablet_ ? 20 : 4;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(inset, inset, inset, inset);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("projectsScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setPalette(pal);
    auto* content = new QWidget;
    content->setPalette(pal);
    content->setAutoFillBackground(true);
    stack_ = new QVBoxLayout(content);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    // The title bar lies over this space.
    const int topSpace = tablet_ ? 70 : 50;
    stack_->addSpacing(topSpace);
    grid_ = new ProjectsGrid(store, tablet_, content);
    // The scroll area keeps its content at least this tall, so the whole
    // grid (and the busy tile above it) scrolls into view.
    connect(grid_, &ProjectsGrid::heightChanged, content, [this, content, topSpace](int height) {
        content->setMinimumHeight(topSpace + height + (busy_ ? BusyThumbnail::maxHeight : 0));
    });
    stack_->addWidget(grid_);
    stack_->addStretch(1);
    scroll_->setWidget(content);
    outer->addWidget(scroll_);

    connect(grid_, &ProjectsGrid::tileTapped, this, &ProjectsView::openProject);
    connect(grid_, &ProjectsGrid::tileMenuRequested, this, [this](const DocumentRow& row, const QPoint& at) {
        tileMenu(row)->popup(at);
    });
    buildTitleBar();
    connect(&model, &ModelManager::changed, this, &ProjectsView::modelChanged);
    modelChanged();
}

ProjectsView::~ProjectsView() = default;

void ProjectsView::modelChanged()
{
    if (!model)
        return;
    if (model->isLoading()) {
        const QImage picture = model->thumbnail() ? *model->thumbnail()
                                                  : platform::Resources::shared().image(QStringLiteral("blankMask.png"));
        if (!busy_) {
            QWidget* content = scroll_->widget();
            busy_ = new BusyThumbnail(picture, content);
            stack_->insertWidget(1, busy_);
            content->setMinimumHeight(content->minimumHeight() + BusyThumbnail::maxHeight);
        } else {
            busy_->setImage(picture);
        }
    } else if (busy_) {
        QWidget* content = scroll_->widget();
        content->setMinimumHeight(content->minimumHeight() - BusyThumbnail::maxHeight);
        delete busy_;
        busy_ = nullptr;
    }

    const bool complete = model->isComplete();
    if (complete == lastComplete_)
        return;
    lastComplete_ = complete;
    platform::debugLog(QStringLiteral("isComplete changed to ") + (complete ? QStringLiteral("true") : QStringLiteral("false")));
    if (!complete)
        return;
    QPointer<ProjectsView> self(this);
    platform::Dispatch::mainAfter(refreshDelay, [self] {
        if (self)
            self->store.refreshDocuments();
    });
}

void ProjectsView::buildTitleBar()
{
    titleBar_ = new QWidget(this);
    titleBar_->setObjectName(QStringLiteral("projectsTitleBar"));
    titleBar_->setAutoFillBackground(true);
    titleBar_->setPalette(palette());
    auto* row = new QHBoxLayout(titleBar_);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(0);
    title_ = new QLabel(QStringLiteral("Projects"), titleBar_);
    title_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), tablet_ ? 18 : 16));
    title_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,102); margin: 30px 20px 0px 20px;"));
    row->addWidget(title_, 0, Qt::AlignBottom);
    row->addStretch(1);
    const int buttonMargin = tablet_ ? 20 : 10;
    folderButton_ = symbolButton(QStringLiteral("folder.badge.gearshape"), titleBar_);
    folderButton_->setObjectName(QStringLiteral("projectsFolderButton"));
    modeButton_ = symbolButton(viewModeIcon, titleBar_);
    modeButton_->setObjectName(QStringLiteral("projectsModeButton"));
    for (QToolButton* button : {folderButton_, modeButton_}) {
        row->addSpacing(buttonMargin);
        row->addWidget(button, 0, Qt::AlignBottom);
        row->addSpacing(buttonMargin);
    }
    connect(folderButton_, &QToolButton::clicked, this, &ProjectsView::copyProjectsPath);
    connect(modeButton_, &QToolButton::clicked, this, &ProjectsView::toggleViewMode);
    layoutTitleBar();
}

void ProjectsView::layoutTitleBar()
{
    titleBar_->setGeometry(0, 0, width(), titleBar_->sizeHint().height());
    titleBar_->raise();
}

void ProjectsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutTitleBar();
}

void ProjectsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QPointer<ProjectsView> self(this);
    platform::Dispatch::mainAfter(refreshDelay, [self] {
        if (self)
            self->store.refreshDocuments();
    });
}

void ProjectsView::toggleViewMode()
{
    switch (projectsViewMode) {
    case ProjectsViewMode::grid2:
        projectsViewMode = ProjectsViewMode::grid3;
        viewModeIcon = QStringLiteral("square.grid.3x3");
        break;
    case ProjectsViewMode::grid3:
        projectsViewMode = ProjectsViewMode::grid2;
        viewModeIcon = QStringLiteral("square.grid.2x2");
        break;
    case ProjectsViewMode::list:
        return;
    }
    modeButton_->setIcon(platform::ui::systemSymbol(viewModeIcon, QColor(255, 255, 255, 153)));
    grid_->setMode(projectsViewMode);
}

void ProjectsView::copyProjectsPath()
{
    projectsPath = platform::Services::current().folders().documents();
    platform::ui::Pasteboard::general().setString(projectsPath);
    showMessage = true;
    auto* alert = new platform::ui::ActionSheet(
        QStringLiteral("Projects Path Copied to Clipboard.\n\nOpen Finder -> Go to Folder...\n\n") + projectsPath,
        std::nullopt, platform::ui::ActionSheet::Style::alert);
    QPointer<ProjectsView> self(this);
    alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::defaultStyle, [self] {
        if (self)
            self->showMessage = false;
    });
    alert->present(this);
}

void ProjectsView::openProject(const DocumentRow& row)
{
    QPointer<ProjectsView> self(this);
    platform::Dispatch::mainAfter(openDelay, [self, row] {
        if (!self)
            return;
        self->store.setSelectedDocument(row);
        self->setShowingProject(true);
    });
}

void ProjectsView::setShowingProject(bool showing)
{
    if (isShowingProject == showing)
        return;
    isShowingProject = showing;
    if (showing) {
        // The pager covers the whole screen over a clear background and
        // closes itself through the flag.
        QPointer<ProjectsView> self(this);
        pager_ = new ProjectDetailView2(onRecreate, onEditProject, onCreateVideo, onUpscale,
                                        [self](bool presented) {
                                            if (self)
                                                self->setShowingProject(presented);
                                        },
                                        store);
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::overFullScreen;
        platform::ui::Presenter::present(pager_, this, options);
    } else if (pager_) {
        platform::ui::Presenter::dismiss(pager_, true);
        pager_ = nullptr;
    }
    emit isShowingProjectChanged(showing);
}

QMenu* ProjectsView::tileMenu(const DocumentRow& row)
{
    delete menu_;
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("projectTileMenu"));
    menu_->setStyleSheet(QStringLiteral("QMenu { background: #2c2c2e; border-radius: 8px; }"));
    QPointer<ProjectsView> self(this);
    QAction* copy = menuEntry(menu_, QStringLiteral("Copy Prompt"), QStringLiteral("doc.on.doc"), Qt::white);
    connect(copy, &QAction::triggered, this, [self, row] {
        if (self)
            self->copyPrompt(row);
    });
    QAction* remove = menuEntry(menu_, QStringLiteral("Delete"), QStringLiteral("trash"), QColor(255, 59, 48));
    connect(remove, &QAction::triggered, this, [self, row] {
        if (self)
            self->askToDelete(row);
    });
    return menu_;
}

void ProjectsView::copyPrompt(const DocumentRow& row)
{
    if (!row || row->fileURL().isEmpty())
        return;
    const QString url = row->fileURL();
    platform::Dispatch::global([url] {
        PDLDocument document(url);
        std::shared_ptr<PDLData> data;
        if (document.open())
            data = document.data();
        document.close();
        platform::Dispatch::main([data] {
            if (!data || !data->ipData)
                return;
            QString error;
            const std::optional<OEImageProperties> properties = OEImageProperties::fromBinaryPlist(*data->ipData, &error);
            if (!properties) {
                platform::debugLog(QStringLiteral("loadProject - Error decoding image properties data"));
                return;
            }
            platform::ui::Pasteboard::general().setString(properties->prompt);
        });
    });
}

void ProjectsView::askToDelete(const DocumentRow& row)
{
    selectedProject = row;
    showingAlert = true;
    auto* alert = new platform::ui::ActionSheet(QStringLiteral("Delete Project?"), std::nullopt,
                                                platform::ui::ActionSheet::Style::alert);
    QPointer<ProjectsView> self(this);
    alert->addAction(QStringLiteral("Delete"), platform::ui::ActionSheet::ActionStyle::defaultStyle, [self] {
        if (!self)
            return;
        self->showingAlert = false;
        if (!self->selectedProject)
            return;
        project_opening::detachEditorFrom(self->selectedProject->fileURL());
        DocumentManager::sharedDocumentManager().deleteProject(self->selectedProject->fileURL());
        self->store.deleteDocument(self->selectedProject);
    });
    alert->addAction(QStringLiteral("Cancel"), platform::ui::ActionSheet::ActionStyle::cancel, [self] {
        if (self)
            self->showingAlert = false;
    });
    alert->present(this);
}
