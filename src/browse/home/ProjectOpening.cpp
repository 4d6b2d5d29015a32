#include "browse/home/ProjectOpening.h"

#include "ai/image/KestruneUser.h"
#include "editor/EditorHost.h"
#include "editor/MainViewController.h"
#include "model/SessionManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ActionSheet.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"

#include <QFileInfo>
#include <QWidget>

#include <memory>

namespace project_opening {

QString unopenableTitle() { return QStringLiteral("This project can't be opened"); }

void sayUnopenable(QWidget* screen)
{
    if (!screen)
        return;
    using platform::ui::ActionSheet;
    auto* alert = new ActionSheet(unopenableTitle(), QStringLiteral("Its files are damaged or missing."),
                                  ActionSheet::Style::alert);
    alert->addAction(QStringLiteral("OK"), ActionSheet::ActionStyle::defaultStyle);
    alert->present(screen);
}

void openPickedProject(QPointer<QObject> owner, std::function<void()> opened)
{
    const std::optional<QUrl> url = KestruneUser::shared().tempFileURL;
    if (!url || !url->isLocalFile())
        return;
    const QString path = url->toLocalFile();
    platform::Dispatch::global([owner, path, opened = std::move(opened)] {
        PDLDocument document(path);
        std::shared_ptr<PDLData> data;
        if (document.open())
            data = document.data();
        document.close();
        platform::Dispatch::main([owner, path, data, opened] {
            if (!owner)
                return;
            if (!data || data->photo.isNull()) {
                // Said over the screen the project was picked on, as the
                // projects pager says it for the same package.
                sayUnopenable(qobject_cast<QWidget*>(owner.data()));
                return;
            }
            DocumentManager& library = DocumentManager::sharedDocumentManager();
            library.currentDocName = QFileInfo(path).fileName();
            library.imageName = QStringLiteral("Untitled");
            if (MainViewController* editor = EditorHost::shared().mainViewController)
                editor->openDocument(*data);
            if (opened)
                opened();
        });
    });
}

void detachEditorFrom(const QString& fileURL)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    const std::optional<QString> current = library.getCurrentDocumentURL();
    if (!current || fileURL.isEmpty() || QFileInfo(*current).absoluteFilePath() != QFileInfo(fileURL).absoluteFilePath())
        return;
    library.currentDocName.reset();
    SessionManager& session = SessionManager::shared();
    session.projectFilename.reset();
    session.save();
    if (MainViewController* editor = EditorHost::shared().mainViewController)
        editor->projectDetached = true;
}

} // namespace project_opening
