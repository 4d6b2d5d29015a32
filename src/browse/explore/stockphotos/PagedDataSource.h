// The photos of one source (a search or a collection), loaded page by page.
// At most one page request runs at a time, on the source's own operation
// queue; a page shorter than the cursor's page size ends the paging. Every
// outcome is reported to the delegate on the main thread. State lives on the
// main thread.
//
// Only the request the source is waiting for is handled: after a reset, the
// cancelled request that still finishes is ignored, so it can neither end the
// paging nor clear the flag of the request that replaced it.
#pragma once

#include "browse/explore/stockphotos/StockPhotoError.h"
#include "browse/explore/stockphotos/UnsplashPagedRequest.h"

#include <QList>

#include <memory>
#include <optional>

namespace platform {
class OperationQueue;
}

class PagedDataSource;

class PagedDataSourceFactory {
public:
    virtual ~PagedDataSourceFactory() = default;
    virtual UnsplashPagedRequest::Cursor firstCursor() const = 0;
    virtual std::shared_ptr<UnsplashPagedRequest> makeRequest(const UnsplashPagedRequest::Cursor& cursor) const = 0;
};

class PagedDataSourceDelegate {
public:
    virtual ~PagedDataSourceDelegate() = default;
    virtual void dataSourceWillLoadPage(PagedDataSource* dataSource) = 0;
    virtual void dataSourceDidLoadItems(PagedDataSource* dataSource, const QList<UnsplashPhoto>& items) = 0;
    virtual void dataSourceDidFailLoading(PagedDataSource* dataSource, const StockPhotoError& error) = 0;
};

class PagedDataSource : public std::enable_shared_from_this<PagedDataSource> {
public:
    static constexpr char queueName[] = "com.unsplash.pagedDataSource";

    explicit PagedDataSource(std::shared_ptr<const PagedDataSourceFactory> factory);
    ~PagedDataSource();
    PagedDataSource(const PagedDataSource&) = delete;
    PagedDataSource& operator=(const PagedDataSource&) = delete;

    const QList<UnsplashPhoto>& items() const { return items_; }
    const std::optional<StockPhotoError>& error() const { return error_; }
    const PagedDataSourceFactory& factory() const { return *factory_; }
    const UnsplashPagedRequest::Cursor& cursor() const { return cursor_; }
    bool isFetching() const { return isFetching_; }
    void setFetching(bool fetching) { isFetching_ = fetching; }
    bool canFetchMore() const { return canFetchMore_; }

    // Not owned; the owner clears it before it goes away or hands the source over.
    PagedDataSourceDelegate* delegate() const { return delegate_; }
    void setDelegate(PagedDataSourceDelegate* delegate) { delegate_ = delegate; }

    // Made on first use.
    platform::OperationQueue& operationQueue();

    void loadNextPage();
    void resetToFirstPage();
    // Cancels the queue's work and forgets the running request (its report is dropped).
    void cancelAll();

private:
    void handleFinishedRequest(const std::shared_ptr<UnsplashPagedRequest>& request);

    QList<UnsplashPhoto> items_;
    std::optional<StockPhotoError> error_;
    std::shared_ptr<const PagedDataSourceFactory> factory_;
    UnsplashPagedRequest::Cursor cursor_;
    bool isFetching_ = false;
    bool canFetchMore_ = true;
    std::unique_ptr<platform::OperationQueue> operationQueue_;
    PagedDataSourceDelegate* delegate_ = nullptr;
    std::shared_ptr<UnsplashPagedRequest> currentRequest_;
};

// A search for a text or one collection of the service.
class PhotosDataSourceFactory final : public PagedDataSourceFactory {
public:
    static constexpr qint64 perPage = 30;

    static std::shared_ptr<PhotosDataSourceFactory> search(const QString& query);
    static std::shared_ptr<PhotosDataSourceFactory> collection(const QString& identifier);

    bool isSearch() const { return isSearch_; }
    const QString& text() const { return text_; }

    // Page 1, 30 per page, {"query": text} or {"id": identifier}.
    UnsplashPagedRequest::Cursor firstCursor() const override;
    // The cursor's page and page size with the parameters made afresh.
    std::shared_ptr<UnsplashPagedRequest> makeRequest(const UnsplashPagedRequest::Cursor& cursor) const override;

private:
    PhotosDataSourceFactory(bool isSearch, QString text) : isSearch_(isSearch), text_(std::move(text)) {}
    QVariantMap parameters() const;

    bool isSearch_;
    QString text_;
};
