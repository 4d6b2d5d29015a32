// See UnsplashPhotoPickerConfiguration.h.
#include "browse/explore/stockphotos/UnsplashPhotoPickerConfiguration.h"

#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <memory>

// Fills a configuration from its arguments and the current settings, and keeps one shared instance
// for the picker's parts to read. The settings are read when a configuration is constructed, so a
// later change reaches only configurations made after it. The shared instance is created on first
// use unless one was set before.
UnsplashPhotoPickerConfiguration::UnsplashPhotoPickerConfiguration(std::optional<QString> query_,
                                                                   bool allowsMultipleSelection_,
                                                                   qint64 memoryCapacity_, qint64 diskCapacity_)
    : query(std::move(query_)),
      allowsMultipleSelection(allowsMultipleSelection_),
      memoryCapacity(memoryCapacity_),
      diskCapacity(diskCapacity_)
{
    const platform::Settings& settings = platform::Services::current().settings();
    accessKey = settings.value(QStringLiteral("stock_photo_access_key"));
    secretKey = settings.value(QStringLiteral("stock_photo_secret_key"));
    apiURL = settings.value(QStringLiteral("stock_photo_api_url"));
}

std::optional<QString> UnsplashPhotoPickerConfiguration::trimmedQuery() const
{
    if (!query)
        return std::nullopt;
    const QString trimmed = query->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

namespace {
std::unique_ptr<UnsplashPhotoPickerConfiguration>& sharedConfiguration()
{
    static std::unique_ptr<UnsplashPhotoPickerConfiguration> shared;
    return shared;
}
} // namespace

const UnsplashPhotoPickerConfiguration& unsplashConfiguration()
{
    // Setting or resetting the shared value destroys the object returned here, so callers should
    // ask again instead of keeping the reference.
    auto& shared = sharedConfiguration();
    if (!shared)
        shared = std::make_unique<UnsplashPhotoPickerConfiguration>();
    return *shared;
}

void setUnsplashConfiguration(const UnsplashPhotoPickerConfiguration& configuration)
{
    // The copy is complete before the old value is released, so passing the shared configuration
    // itself also works.
    sharedConfiguration() = std::make_unique<UnsplashPhotoPickerConfiguration>(configuration);
}

void resetUnsplashConfiguration() { sharedConfiguration().reset(); }
