// See ConnectionErrors.h.
#include "render/support/ConnectionErrors.h"

namespace connection {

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

} // namespace connection
