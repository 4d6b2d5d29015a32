// The cloud SDK core. The callables, the photo gallery and the identity
// service are reached over our own HTTP clients, so configuring the core only
// records that start-up has happened; it is done once per process.
#pragma once

namespace platform {

class CloudCore {
public:
    static void configure();
    static bool isConfigured();
    static int configureCount();
};

} // namespace platform
