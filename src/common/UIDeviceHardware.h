// The machine's model identifier and the video-resolution level the animation
// export derives from it (3 is full resolution).
#pragma once

#include <QString>

class UIDeviceHardware {
public:
    // The machine identifier as the system reports it (for example "x86_64").
    QString platform() const;
    // 0 to 3 for the identifier of this machine.
    int resolutionSupported() const;
    // The rules of `resolutionSupported` applied to any identifier.
    static int resolutionSupportedFor(const QString& identifier);
    // A marketing name for a few early identifiers, else the identifier.
    QString platformString() const;
    static QString platformStringFor(const QString& identifier);
};
