// See StockPhotoError.h.
#include "browse/explore/stockphotos/StockPhotoError.h"

#include "platform/net/HttpClient.h"

// Builds the error values, with make as the base of the other three builders: it picks the domain
// from the kind and leaves code at 0. httpStatus and transport then add a code, and
// networkServiceStatus adds a failure reason. The domain and code pair is what
// isNoInternetConnectionError later judges.
StockPhotoError StockPhotoError::make(Kind kind, QString description)
{
    StockPhotoError error;
    error.kind = kind;
    error.description = std::move(description);
    // There is no default case, so a compiler that checks enum switches can point out a new kind
    // that has no domain yet.
    switch (kind) {
    case Kind::urlLoading:
        error.domain = QString::fromLatin1(connection::urlErrorDomain);
        break;
    case Kind::http:
    case Kind::invalidURL:
    case Kind::noHTTPResponse:
        error.domain = QStringLiteral("NetworkRequest.RequestError");
        break;
    case Kind::invalidJSONResponse:
        error.domain = QStringLiteral("UnsplashRequest.RequestError");
        break;
    case Kind::networkService:
        error.domain = QStringLiteral("NetworkService");
        break;
    case Kind::decoding:
        error.domain = QStringLiteral("DecodingError");
        break;
    case Kind::wrongItemsType:
    case Kind::dataSourceIsFetching:
        error.domain = QStringLiteral("PagedDataSource.DataSourceError");
        break;
    case Kind::cannotDecodeLink:
    case Kind::invalidTypeIdentifier:
        error.domain = QStringLiteral("UnsplashPhotoItemProvider.ItemProviderError");
        break;
    }
    return error;
}

StockPhotoError StockPhotoError::httpStatus(int status)
{
    StockPhotoError error = make(Kind::http);
    error.code = status;
    return error;
}

StockPhotoError StockPhotoError::networkServiceStatus(int status)
{
    // The status appears only in the text, as in "Request failed with code 302"; code stays 0.
    StockPhotoError error = make(Kind::networkService, QStringLiteral("Request failed with code %1").arg(status));
    error.failureReason = QStringLiteral("Wrong handling logic, wrong endpoing mapping or backend bug.");
    return error;
}

StockPhotoError StockPhotoError::transport(const platform::HttpResponse& response)
{
    StockPhotoError error = make(Kind::urlLoading, response.errorText);
    // Both fields are compared, so a refused connection is singled out only within a network
    // failure. Every other failure takes its code from the shared mapping, while the domain stays
    // the one make set.
    if (response.error == platform::HttpErrorKind::network &&
        response.networkFailure == platform::HttpNetworkFailure::connectionRefused) {
        error.code = connection::notConnectedToInternet;
    } else {
        const connection::DomainError mapped = connection::urlError(response);
        error.code = mapped.code;
    }
    return error;
}

bool isNoInternetConnectionError(const std::optional<StockPhotoError>& error)
{
    // No error counts as no connection problem, so an empty optional gives false.
    return error && connection::isNoInternetConnection(error->domainError());
}
