// What every piece of the stock-photo picker reads: the service's address and
// access key, the search to open with, the selection mode, the photo cache's
// capacities and the collection shown while no search is active. One shared
// value, `unsplashConfiguration()`, is replaced whole by each new picker.
//
// The access key, the secret key and the API address are deployment settings
// ("stock_photo_access_key", "stock_photo_secret_key", "stock_photo_api_url");
// they are never logged, and the secret key is carried but never sent.
#pragma once

#include <QString>

#include <optional>

struct UnsplashPhotoPickerConfiguration {
    static constexpr qint64 defaultMemoryCapacity = 52428800;   // 50 MiB
    static constexpr qint64 defaultDiskCapacity = 104857600;    // 100 MiB

    QString accessKey;
    QString secretKey;
    std::optional<QString> query;
    bool allowsMultipleSelection = false;
    qint64 memoryCapacity = defaultMemoryCapacity;
    qint64 diskCapacity = defaultDiskCapacity;
    QString apiURL;
    QString editorialCollectionId = QStringLiteral("317099");
    QString collectionID = QStringLiteral("89420895");

    // Keys and address from the settings of the current services.
    UnsplashPhotoPickerConfiguration(std::optional<QString> query = std::nullopt,
                                     bool allowsMultipleSelection = false,
                                     qint64 memoryCapacity = defaultMemoryCapacity,
                                     qint64 diskCapacity = defaultDiskCapacity);

    // The query trimmed of white space and newlines, or none when it is absent or blank.
    std::optional<QString> trimmedQuery() const;
};

// The shared configuration. Before any picker sets it, the built-in value:
// no query, single selection, 50 MiB and 100 MiB, keys and address from the settings.
const UnsplashPhotoPickerConfiguration& unsplashConfiguration();
void setUnsplashConfiguration(const UnsplashPhotoPickerConfiguration& configuration);
// Forgets the shared value (tests start each case from the built-in one).
void resetUnsplashConfiguration();
