// Telling a lost or missing network connection from other download errors.
// Errors of the URL-loading layer carry the domain `urlErrorDomain` and the
// codes below; `urlError` puts a failure of the HTTP client in that form.
#pragma once
#include <QString>

namespace platform {
struct HttpResponse;
}

namespace connection {

inline constexpr char urlErrorDomain[] = "URLErrorDomain";
// The domain of an answer that came with an error status (not a URL-loading
// error): its code is the HTTP status.
inline constexpr char httpStatusDomain[] = "HTTPStatusDomain";

enum UrlErrorCode : int {
    unknown = -1,
    cancelled = -999,
    badURL = -1000,
    timedOut = -1001,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    notConnectedToInternet = -1009,
    cannotDecodeContentData = -1016,
    internationalRoamingOff = -1018,
    callIsActive = -1019,
    dataNotAllowed = -1020,
    dataLengthExceedsMaximum = -1103,
    secureConnectionFailed = -1200,
};

// An error as a domain and a numeric code.
struct DomainError {
    QString domain;
    int code = 0;
};

// True for the URL-loading domain with code −1005, −1009, −1018, −1019 or −1020.
bool isNoInternetConnection(const DomainError& error);

// The failure of an HTTP request as a URL-loading error; an empty domain and
// code 0 for a success. A host name that cannot be looked up or a network
// that is not there reads as "not connected" (−1009): on a desktop that is
// what a missing connection looks like; a connection that breaks off while
// the answer arrives is "connection lost" (−1005). A refused connection (the
// host answered) is "cannot connect to host", a time-out "timed out": neither
// is a missing connection.
DomainError urlError(const platform::HttpResponse& response);

} // namespace connection
