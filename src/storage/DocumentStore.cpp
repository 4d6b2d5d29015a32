// The project list store: rows rebuilt from the library, renumbered after
// each change, paged by the detail pager.
#include "storage/DocumentStore.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "storage/DocumentManager.h"
#include "storage/PDLMetadata.h"

#include <QPointer>

DocumentProxy2::DocumentProxy2() : id_(QUuid::createUuid()), filedate_(QDateTime::currentDateTime()) {}

namespace {

template <typename T>
void assign(DocumentProxy2& row, T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    emit row.changed();
}

} // namespace

void DocumentProxy2::setI(int value) { assign(*this, i_, value); }
void DocumentProxy2::setPrompt(const QString& value) { assign(*this, prompt_, value); }
void DocumentProxy2::setFileURL(const QString& value) { assign(*this, fileURL_, value); }
void DocumentProxy2::setId(const QUuid& value) { assign(*this, id_, value); }
void DocumentProxy2::setFiledate(const QDateTime& value) { assign(*this, filedate_, value); }
void DocumentProxy2::setModel(const QString& value) { assign(*this, model_, value); }
void DocumentProxy2::setIsSelected(bool value) { assign(*this, isSelected_, value); }
void DocumentProxy2::setVideoFilename(const QString& value) { assign(*this, videoFilename_, value); }

void DocumentProxy2::setThumbnail(const QImage& value)
{
    // Images compare by pixels; a new thumbnail always counts as a change.
    thumbnail_ = value;
    emit changed();
}

DocumentStore::DocumentStore() = default;

void DocumentStore::setSelectedDocument(DocumentRow row)
{
    if (selectedDocument_ == row)
        return;
    selectedDocument_ = std::move(row);
    emit selectedDocumentChanged();
    emit changed();
}

void DocumentStore::refreshDocuments() { refreshDocuments(DocumentManager::sharedDocumentManager()); }

void DocumentStore::refreshDocuments(DocumentManager& library)
{
    const QString shownURL = selectedDocument_ ? selectedDocument_->fileURL() : QString();
    documents_.clear();

    if (library.objects.isEmpty()) {
        // The old selection may name a row that no longer exists.
        emit documentsChanged();
        emit changed();
        setSelectedDocument(nullptr);
        platform::debugLog(QStringLiteral("self.store.documents.count = 0"));
        return;
    }

    objects_ = library.getSortedObjects();
    const QDateTime now = QDateTime::currentDateTime();
    for (const std::shared_ptr<PDLEntry>& entry : std::as_const(objects_)) {
        if (!entry || !entry->metadata || entry->metadata->thumbnail.isNull() || entry->fileURL.isEmpty())
            continue;
        QDateTime date = now;
        if (entry->version && entry->version->modificationDate.isValid())
            date = entry->version->modificationDate;
        auto row = std::make_shared<DocumentProxy2>();
        row->setI(int(documents_.size()));
        row->setThumbnail(entry->metadata->thumbnail);
        row->setPrompt(QString());
        row->setFileURL(entry->fileURL);
        row->setFiledate(date);
        row->setModel(QString());
        row->setVideoFilename(entry->metadata->videoFilename);
        documents_.append(std::move(row));
    }
    emit documentsChanged();
    emit changed();

    DocumentRow selection = shownURL.isEmpty() ? nullptr : documentWithFileURL(shownURL);
    if (!selection && !documents_.isEmpty())
        selection = documents_.first();
    setSelectedDocument(selection);

    QPointer<DocumentStore> self(this);
    platform::Dispatch::mainAfter(refreshNoticeDelay, [self] {
        if (self)
            emit self->changed();
    });
    platform::debugLog(QStringLiteral("self.store.documents.count = %1").arg(documents_.size()));
}

void DocumentStore::deleteDocument(const DocumentRow& row)
{
    if (row) {
        const QUuid id = row->id();
        documents_.removeIf([&id](const DocumentRow& r) { return r->id() == id; });
    }
    renumber();
    emit documentsChanged();
    emit changed();
    setSelectedDocument(documents_.isEmpty() ? nullptr : documents_.first());
}

void DocumentStore::renumber()
{
    for (int k = 0; k < documents_.size(); ++k)
        documents_[k]->setI(k);
}

DocumentRow DocumentStore::nextDocument(int index) const
{
    if (index < 0 || index >= documents_.size())
        return nullptr;
    return documents_[std::min<qsizetype>(index + 1, documents_.size() - 1)];
}

DocumentRow DocumentStore::previousDocument(int index) const
{
    if (index < 0 || index >= documents_.size())
        return nullptr;
    return documents_[std::max(index - 1, 0)];
}

QList<DocumentRow> DocumentStore::documentsInColumn(int column, int count) const
{
    QList<DocumentRow> rows;
    if (count < 1 || column < 0 || column >= count)
        return rows;
    for (qsizetype p = column; p < documents_.size(); p += count)
        rows.append(documents_[p]);
    return rows;
}

DocumentRow DocumentStore::documentWithFileURL(const QString& fileURL) const
{
    for (const DocumentRow& row : documents_)
        if (row->fileURL() == fileURL)
            return row;
    return nullptr;
}
