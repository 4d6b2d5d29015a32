#include "browse/home/ProjectsViewHost.h"

#include "browse/home/ProjectDelegate.h"
#include "platform/notify/NotificationCenter.h"
#include "storage/DocumentManager.h"
#include "storage/PDLMetadata.h"

#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

ProjectsViewHost::ProjectsViewHost(QWidget* parent) : StandInScreen(QStringLiteral("PROJECTS"), parent)
{
    list = new QListWidget(this);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(150, 150));
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setSpacing(8);
    list->setStyleSheet(QStringLiteral("QListWidget { background: black; color: #cccccc; border: none; }"));
    content->addWidget(list, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    content->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, [this] {
        if (delegate)
            delegate->closeProjects();
    });
    platform::NotificationCenter::shared().observe(QString::fromLatin1(DocumentManager::updateNotification), this,
                                                   [this](const QString&, const QVariantMap&) { reload(); });
}

void ProjectsViewHost::showEvent(QShowEvent* event)
{
    reload();
    StandInScreen::showEvent(event);
}

void ProjectsViewHost::reload()
{
    list->clear();
    for (const auto& entry : DocumentManager::sharedDocumentManager().getSortedObjects()) {
        auto* item = new QListWidgetItem(entry->metadata && !entry->metadata->prompt.isEmpty()
                                             ? entry->metadata->prompt.left(24)
                                             : entry->description().left(24),
                                         list);
        if (entry->metadata && !entry->metadata->thumbnail.isNull())
            item->setIcon(QPixmap::fromImage(entry->metadata->thumbnail));
        item->setData(Qt::UserRole, entry->fileURL);
    }
}
