// Encodes a generated picture as PNG or JPEG with the prompt that made it in
// the file's metadata, where photo tools look for a picture's caption,
// keywords and creator:
//   EXIF   Artist = web domain, ImageDescription = prompt
//   IPTC   By-line = web domain, Contact = web domain,
//          Keywords = prompt (one keyword, not split), Caption = prompt
//   XMP    dc:creator = web domain, dc:description = prompt,
//          dc:subject = prompt, the creator's work URL = web domain
//   PNG    text chunks Author = web domain, Description = prompt (PNG only)
// Nothing else is written: no orientation, quality, date, place or software.
// An empty web domain leaves out every entry that would carry it; an empty
// prompt is written as empty texts (XMP's description, a language
// alternative, then has no entry). Non-ASCII IPTC text is marked as UTF-8 so
// that readers decode it as such.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace platform {

enum class EncodedImageFormat { png, jpeg };

// The encoded file, or none with `error` set when the picture cannot be
// encoded or the metadata cannot be written.
std::optional<QByteArray> encodeWithPromptMetadata(const QImage& image, EncodedImageFormat format,
                                                   const QString& prompt, const QString& webDomain,
                                                   QString* error = nullptr);

} // namespace platform
