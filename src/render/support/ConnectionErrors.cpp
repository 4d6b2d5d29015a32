// See ConnectionErrors.h.
#include "render/support/ConnectionErrors.h"

#include "platform/net/HttpClient.h"

namespace connection {

// The domain is compared first because the numbers mean something only within it: an HTTP status
// error has another domain and is rejected before its code is looked at.
bool isNoInternetConnection(const DomainError& error)
{
    if (error.domain != QLatin1String(urlErrorDomain))
        return false;
    switch (error.code) {
    case networkConnectionLost:
    case notConnectedToInternet:
    case internationalRoamingOff:
    case callIsActive:
    case dataNotAllowed:
        return true;
    default:
        return false;
    }
}

namespace {

// Serves urlError for the network kind alone. Both `none` and `other` leave the switch and become
// `unknown`, so a failure without a usable cause is not taken for a missing connection.
int networkCode(platform::HttpNetworkFailure failure)
{
    using platform::HttpNetworkFailure;
    switch (failure) {
    case HttpNetworkFailure::hostNotFound:
    case HttpNetworkFailure::networkUnavailable:
        return notConnectedToInternet;
    case HttpNetworkFailure::connectionLost:
        return networkConnectionLost;
    case HttpNetworkFailure::connectionRefused:
        return cannotConnectToHost;
    case HttpNetworkFailure::secureConnection:
        return secureConnectionFailed;
    case HttpNetworkFailure::none:
    case HttpNetworkFailure::other:
        break;
    }
    return unknown;
}

} // namespace

// The kind of error picks the code, and networkFailure is consulted only for the network kind. For
// example, a failed host lookup becomes −1009, which isNoInternetConnection accepts, while a
// refused connection becomes −1004, which it does not.
DomainError urlError(const platform::HttpResponse& response)
{
    using platform::HttpErrorKind;
    const QString domain = QString::fromLatin1(urlErrorDomain);
    switch (response.error) {
    case HttpErrorKind::none:
        return {};
    case HttpErrorKind::httpStatus:
        return {QString::fromLatin1(httpStatusDomain), response.statusCode};
    case HttpErrorKind::timeout:
        return {domain, timedOut};
    case HttpErrorKind::cancelled:
        return {domain, cancelled};
    case HttpErrorKind::tooLarge:
        return {domain, dataLengthExceedsMaximum};
    case HttpErrorKind::badContent:
        return {domain, cannotDecodeContentData};
    case HttpErrorKind::invalidUrl:
    case HttpErrorKind::invalidRequest:
        return {domain, badURL};
    case HttpErrorKind::network:
        return {domain, networkCode(response.networkFailure)};
    }
    // Reached only by an error value that none of the cases handles.
    return {domain, unknown};
}

} // namespace connection
