// What the photo picker hands back: its configuration (pictures or videos,
// one item or up to a number) and, for each chosen item, a provider that
// tells the item's type identifiers and suggested name and loads it as a
// picture or as a file. Pictures are always decoded within an allocation cap.
// Loading may run on any thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::ui {

struct PhotoPickerConfiguration {
    enum class Filter { images, videos };
    Filter filter = Filter::images;
    // How many items may be chosen; 0 means any number.
    int selectionLimit = 1;
};

class PhotoPickerResult {
public:
    PhotoPickerResult() = default;
    // An item backed by the file at `path`. Its type identifier follows the
    // extension ("public.png", "public.mpeg-4", "com.apple.quicktime-movie",
    // ...); an unknown extension registers none.
    static PhotoPickerResult forFile(const QString& path, const QString& suggestedName = {});
    // An item whose registered types are given outright.
    static PhotoPickerResult forFile(const QString& path, const QStringList& registeredTypeIdentifiers,
                                     const QString& suggestedName);

    const QString& path() const { return path_; }
    // Most specific first.
    const QStringList& registeredTypeIdentifiers() const { return types_; }
    // Without extension; empty when the item suggests none.
    const QString& suggestedName() const { return suggestedName_; }

    // Largest picture a load decodes, in megabytes, and largest side kept.
    static constexpr int allocationLimitMB = 256;
    static constexpr int maximumSide = 8192;
    // Largest file a data load reads, in bytes.
    static constexpr qint64 maximumDataSize = 256LL * 1024 * 1024;

    // The item as a picture; null when it is no picture (or too large).
    QImage loadImage() const;
    // The item's bytes; none when the file cannot be read or is too large.
    std::optional<QByteArray> loadData() const;
    // The item's file when it is a readable regular file; none otherwise.
    std::optional<QString> loadFileRepresentation() const;

private:
    QString path_;
    QStringList types_;
    QString suggestedName_;
};

// The type identifier a file extension stands for in the picker, or empty.
QString pickerTypeForExtension(const QString& extension);

} // namespace platform::ui
