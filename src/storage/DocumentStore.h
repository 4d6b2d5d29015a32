// The project list of the screens that browse projects: the library's rows,
// newest first, numbered from 0, each as an observable row object. Every
// screen that lists projects owns its own store; the projects browser hands
// its store to the detail pager, which pages through the same rows.
//
// The store is rebuilt from the library's in-memory rows on each refresh and
// never patched from the library's notifications. It owns no files and never
// writes the library: deleting a package is the caller's step.
//
// Main thread only.
#pragma once

#include "storage/PDLEntry.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class DocumentManager;

// One project row. Every field is observable: a change to any of them emits
// `changed`. Rows are identified by `id`, drawn anew for every row made, so a
// row kept from an earlier refresh equals no row of a later one.
class DocumentProxy2 : public QObject {
    Q_OBJECT
public:
    DocumentProxy2();

    int i() const { return i_; }
    const QImage& thumbnail() const { return thumbnail_; }
    const QString& prompt() const { return prompt_; }
    // Empty when the row has no package.
    const QString& fileURL() const { return fileURL_; }
    const QUuid& id() const { return id_; }
    const QDateTime& filedate() const { return filedate_; }
    const QString& model() const { return model_; }
    bool isSelected() const { return isSelected_; }
    // Empty for an image project.
    const QString& videoFilename() const { return videoFilename_; }

    void setI(int value);
    void setThumbnail(const QImage& value);
    void setPrompt(const QString& value);
    void setFileURL(const QString& value);
    void setId(const QUuid& value);
    void setFiledate(const QDateTime& value);
    void setModel(const QString& value);
    void setIsSelected(bool value);
    void setVideoFilename(const QString& value);

    bool sameRow(const DocumentProxy2& other) const { return id_ == other.id_; }

signals:
    void changed();

private:
    int i_ = 0;
    QImage thumbnail_;
    QString prompt_;
    QString fileURL_;
    QUuid id_;
    QDateTime filedate_;
    QString model_;
    bool isSelected_ = false;
    QString videoFilename_;
};

using DocumentRow = std::shared_ptr<DocumentProxy2>;

class DocumentStore : public QObject {
    Q_OBJECT
public:
    // The delay of the extra change notice after a refresh, in seconds.
    static constexpr double refreshNoticeDelay = 0.1;

    DocumentStore();

    const QList<DocumentRow>& documents() const { return documents_; }
    // The row the detail pager shows; null when none.
    const DocumentRow& selectedDocument() const { return selectedDocument_; }
    void setSelectedDocument(DocumentRow row);
    // The library's rows, newest first, as taken by the last refresh of a
    // non-empty library.
    const QList<std::shared_ptr<PDLEntry>>& objects() const { return objects_; }

    // Rebuilds the rows from the shared library (or the given one). Entries
    // without a list record, a thumbnail or a package URL are left out; the
    // other rows keep consecutive positions. The selection stays on the row
    // with the package it showed before, else moves to the first row; an
    // empty list leaves no selection.
    void refreshDocuments();
    void refreshDocuments(DocumentManager& library);

    // Removes every row with the id of `row` (never by position or URL),
    // renumbers and selects the first remaining row.
    void deleteDocument(const DocumentRow& row);
    void renumber();

    // The row after / before `index`; the last row stays last and the first
    // stays first. Null on an empty list or an index outside it.
    DocumentRow nextDocument(int index) const;
    DocumentRow previousDocument(int index) const;

    // The rows at positions column, column + count, column + 2·count, … in
    // list order; empty for a count below 1 or a column outside 0…count-1.
    QList<DocumentRow> documentsInColumn(int column, int count) const;

    // The row whose package is `fileURL`; null when none.
    DocumentRow documentWithFileURL(const QString& fileURL) const;

signals:
    // Any published field of the store changed (also the delayed notice after
    // a refresh, which tells observers to redraw once the rows have settled).
    void changed();
    void documentsChanged();
    void selectedDocumentChanged();

private:
    QList<DocumentRow> documents_;
    DocumentRow selectedDocument_;
    QList<std::shared_ptr<PDLEntry>> objects_;
};
