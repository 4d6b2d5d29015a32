#include "platform/cloud/CloudCore.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<int> configured{0};
}

void CloudCore::configure()
{
    int expected = 0;
    configured.compare_exchange_strong(expected, 1);
}

bool CloudCore::isConfigured() { return configured.load() > 0; }
int CloudCore::configureCount() { return configured.load(); }

} // namespace platform
