// Telling a lost or missing network connection from other download errors.
// Errors of the URL-loading layer carry the domain `urlErrorDomain` and the
// codes below; the HTTP client reports its failures in that form.
#pragma once
#include <QString>

namespace connection {

inline constexpr char urlErrorDomain[] = "URLErrorDomain";

enum UrlErrorCode : int {
    timedOut = -1001,
    networkConnectionLost = -1005,
    notConnectedToInternet = -1009,
    internationalRoamingOff = -1018,
    callIsActive = -1019,
    dataNotAllowed = -1020,
};

// An error as a domain and a numeric code.
struct DomainError {
    QString domain;
    int code = 0;
};

// True for the URL-loading domain with code −1005, −1009, −1018, −1019 or −1020.
bool isNoInternetConnection(const DomainError& error);

} // namespace connection
