// A stock photo as drag-and-drop data: written either as its own JSON record
// ({"photo": <photo JSON>}) under "com.unsplash.photo", or as the JPEG of its
// full rendition downloaded from the service; read back from the JSON record.
// The JPEG path reports the download to the service once the picture has
// arrived, and fails on a status outside 2xx instead of handing an error page
// over as image data.
#pragma once

#include "browse/explore/stockphotos/StockPhotoError.h"
#include "browse/explore/stockphotos/UnsplashPhoto.h"
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>

class UnsplashPhotoItemProvider {
public:
    static constexpr char photoTypeIdentifier[] = "com.unsplash.photo";
    static constexpr char jpegTypeIdentifier[] = "public.jpeg";
    static constexpr qint64 maxImageBytes = 32LL * 1024 * 1024;

    using Completion = std::function<void(const std::optional<QByteArray>& data,
                                          const std::optional<StockPhotoError>& error)>;

    const UnsplashPhoto photo;

    // A provider for a photo, for a screen that lets photos be dragged out.
    explicit UnsplashPhotoItemProvider(UnsplashPhoto photo) : photo(std::move(photo)) {}

    // Class-wide, settable; initially the photo type, then JPEG.
    static QStringList& writableTypeIdentifiersForItemProvider();
    static QStringList readableTypeIdentifiersForItemProvider();

    // The photo type: the JSON record, at once. JPEG: the download's handle
    // (its "progress"); the completion runs when it ends. Anything else: an
    // `invalidTypeIdentifier` error, at once.
    platform::HttpClient::Handle loadDataWithTypeIdentifier(const QString& typeIdentifier, Completion completion) const;

    // Reads the JSON record whatever the type says; none with `error` set when it does not decode.
    static std::optional<UnsplashPhotoItemProvider> objectWithItemProviderData(const QByteArray& data,
                                                                               const QString& typeIdentifier,
                                                                               std::optional<StockPhotoError>* error);
    QByteArray jsonRecord() const;
};
