// See PagedDataSource.h.
#include "browse/explore/stockphotos/PagedDataSource.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/OperationQueue.h"

// Loads a source one page at a time and reports each step to the delegate. loadNextPage asks the
// factory for a request at cursor_, queues it and remembers it in currentRequest_; its completion
// leads to handleFinishedRequest, which appends the photos and moves the cursor on, or keeps the
// error. The factories below turn a search text or collection identifier into the matching
// request. The factory must not be null, because the first cursor is read from it here.
PagedDataSource::PagedDataSource(std::shared_ptr<const PagedDataSourceFactory> factory)
    : factory_(std::move(factory)), cursor_(factory_->firstCursor())
{
}

// Defined here because the header only forward-declares OperationQueue, and deleting the owned
// queue needs the complete type.
PagedDataSource::~PagedDataSource() = default;

platform::OperationQueue& PagedDataSource::operationQueue()
{
    if (!operationQueue_)
        operationQueue_ = std::make_unique<platform::OperationQueue>(QString::fromLatin1(queueName));
    return *operationQueue_;
}

void PagedDataSource::loadNextPage()
{
    // The running request is left alone: only the extra call fails, and isFetching_ stays true for
    // the page still on its way.
    if (isFetching_) {
        error_ = StockPhotoError::make(StockPhotoError::Kind::dataSourceIsFetching);
        if (delegate_)
            delegate_->dataSourceDidFailLoading(this, *error_);
        return;
    }
    // Past the last page the delegate still gets an answer, an empty list, so a caller waiting for
    // an outcome is not left hanging.
    if (!canFetchMore_) {
        error_.reset();
        if (delegate_)
            delegate_->dataSourceDidLoadItems(this, {});
        return;
    }
    if (delegate_)
        delegate_->dataSourceWillLoadPage(this);
    isFetching_ = true;
    std::shared_ptr<UnsplashPagedRequest> request = factory_->makeRequest(cursor_);
    // Set before the request is queued, so that even a completion that comes at once passes the
    // identity check in handleFinishedRequest.
    currentRequest_ = request;
    // Both captures are weak: the request holds this block, so a strong pointer to the request
    // would form a cycle, and one to the source would keep it alive until the request ends.
    std::weak_ptr<PagedDataSource> weakSelf = weak_from_this();
    std::weak_ptr<UnsplashPagedRequest> weakRequest = request;
    request->setCompletionBlock([weakSelf, weakRequest] {
        auto self = weakSelf.lock();
        auto finished = weakRequest.lock();
        if (self && finished)
            self->handleFinishedRequest(finished);
    });
    operationQueue().addOperationWithDependencies(request);
}

void PagedDataSource::handleFinishedRequest(const std::shared_ptr<UnsplashPagedRequest>& request)
{
    // Also true after cancelAll, when currentRequest_ is null and so differs from any finished
    // request.
    if (request != currentRequest_)
        return;
    currentRequest_.reset();
    // Keep the source alive while the delegate is told.
    const std::shared_ptr<PagedDataSource> keep = shared_from_this();
    if (request->error) {
        // Cleared before the delegate is told, so that it may call loadNextPage from the callback.
        // The cursor has not moved, so that call asks for the same page again.
        isFetching_ = false;
        error_ = request->error;
        if (delegate_)
            delegate_->dataSourceDidFailLoading(this, *error_);
        return;
    }
    const QList<UnsplashPhoto> photos = request->items;
    // With 30 per page, 12 photos end the paging, while 30 move the cursor from page 1 to page 2.
    // A total of exactly 60 takes a third, empty page to find the end.
    if (photos.size() < cursor_.perPage)
        canFetchMore_ = false;
    else
        cursor_ = {request->cursor.page + 1, request->cursor.perPage, request->cursor.parameters};
    items_.append(photos);
    isFetching_ = false;
    error_.reset();
    if (delegate_)
        delegate_->dataSourceDidLoadItems(this, photos);
}

void PagedDataSource::cancelAll()
{
    // Forgotten before the queue is cancelled, so a completion that runs during the cancelling is
    // already ignored.
    currentRequest_.reset();
    if (operationQueue_)
        operationQueue_->cancelAllOperations();
}

void PagedDataSource::resetToFirstPage()
{
    cancelAll();
    items_.clear();
    // The dropped request no longer reaches the code that clears this flag, so it has to be
    // cleared here or the next load would be refused.
    isFetching_ = false;
    canFetchMore_ = true;
    cursor_ = factory_->firstCursor();
    error_.reset();
}

std::shared_ptr<PhotosDataSourceFactory> PhotosDataSourceFactory::search(const QString& query)
{
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    return std::shared_ptr<PhotosDataSourceFactory>(new PhotosDataSourceFactory(true, query));
}

std::shared_ptr<PhotosDataSourceFactory> PhotosDataSourceFactory::collection(const QString& identifier)
{
    return std::shared_ptr<PhotosDataSourceFactory>(new PhotosDataSourceFactory(false, identifier));
}

QVariantMap PhotosDataSourceFactory::parameters() const
{
    return {{isSearch_ ? QStringLiteral("query") : QStringLiteral("id"), text_}};
}

UnsplashPagedRequest::Cursor PhotosDataSourceFactory::firstCursor() const { return {1, perPage, parameters()}; }

std::shared_ptr<UnsplashPagedRequest> PhotosDataSourceFactory::makeRequest(
    const UnsplashPagedRequest::Cursor& cursor) const
{
    // Only the paging numbers come from the caller's cursor; its parameters are replaced by this
    // factory's own.
    const UnsplashPagedRequest::Cursor fresh{cursor.page, cursor.perPage, parameters()};
    if (isSearch_)
        return std::make_shared<SearchPhotosRequest>(fresh);
    return std::make_shared<GetCollectionPhotosRequest>(fresh);
}
