// The failures of the stock-photo requests and their data source, as one
// value: what went wrong, and the domain and code it is known by. A failure
// of the URL-loading layer carries that layer's domain and code, so that the
// picker can tell a missing connection from any other failure.
#pragma once

#include "render/support/ConnectionErrors.h"

#include <QString>

#include <optional>

namespace platform {
struct HttpResponse;
}

struct StockPhotoError {
    enum class Kind {
        urlLoading,           // transport failure; `code` is the URL-loading code
        http,                 // a status in the failure range; `code` is the status
        invalidURL,           // the request could not be built
        noHTTPResponse,
        invalidJSONResponse,  // a success status with a body that is not JSON
        networkService,       // any other status outside the success range
        decoding,             // the reply did not decode as stock photos
        wrongItemsType,
        dataSourceIsFetching,
        cannotDecodeLink,       // a photo without the link a download needs
        invalidTypeIdentifier,  // a drag-and-drop type the provider does not write
    };

    Kind kind = Kind::urlLoading;
    QString domain;
    int code = 0;
    QString description;
    QString failureReason;

    connection::DomainError domainError() const { return {domain, code}; }

    static StockPhotoError make(Kind kind, QString description = {});
    static StockPhotoError httpStatus(int status);
    static StockPhotoError networkServiceStatus(int status);
    // A failed HTTP exchange as a URL-loading error. A refused connection
    // counts as "not connected" (−1009): the service's host is there but
    // nothing answers, which for the picker is the same as being offline.
    static StockPhotoError transport(const platform::HttpResponse& response);
};

// True for a URL-loading error that means "no connection": codes −1005,
// −1009, −1018, −1019 and −1020.
bool isNoInternetConnectionError(const std::optional<StockPhotoError>& error);
