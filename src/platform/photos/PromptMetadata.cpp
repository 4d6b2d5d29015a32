/*
 * Turns a picture into finished PNG or JPEG bytes that carry the prompt and web domain. The pixels
 * are encoded into memory first, then Exiv2 opens those bytes, writes EXIF, IPTC and XMP, and the
 * rewritten file is read back out of its memory IO. For PNG the text chunks are spliced in last,
 * into the bytes Exiv2 has already finished. Each failing step leaves through one helper that
 * fills the optional error text and returns nothing.
 */
#include "platform/photos/PromptMetadata.h"

#include <QBuffer>
#include <QImageWriter>

#include <exiv2/exiv2.hpp>

#include <QtEndian>

#include <array>
#include <mutex>

namespace platform {

namespace {

void prepareExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The XMP toolkit must be set up once before threads use it.
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// The CRC-32 that PNG chunks end with, computed a byte at a time from a table built on the first
// call. For the four bytes "IEND" it gives 0xAE426082.
quint32 crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            // For n = 128, seven shifts bring c down to 1 and the eighth step yields 0xEDB88320,
            // so that is entry 128.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// One text chunk: "tEXt" when the text is Latin-1, as PNG defines it, else
// an uncompressed international "iTXt" chunk in UTF-8.
QByteArray pngTextChunk(const QByteArray& keyword, const QString& text)
{
    // toLatin1 replaces characters it cannot hold, so only text that survives the round trip
    // unchanged is Latin-1.
    const bool latin1 = QString::fromLatin1(text.toLatin1()) == text;
    QByteArray typeAndData = latin1 ? QByteArray("tEXt") : QByteArray("iTXt");
    typeAndData += keyword;
    typeAndData += '\0';
    if (latin1) {
        typeAndData += text.toLatin1();
    } else {
        typeAndData += QByteArray("\0\0\0\0", 4);  // no compression, no language, no translated keyword
        typeAndData += text.toUtf8();
    }
    // The length counts the data alone, while the CRC covers type and data. "Author" with "a.com"
    // makes 4 + 6 + 1 + 5 = 16 bytes here, so the length field says 12.
    return bigEndian(quint32(typeAndData.size() - 4)) + typeAndData + bigEndian(crc32(typeAndData));
}

// Puts the chunks just before the PNG's end chunk.
bool insertPngTextChunks(QByteArray& png, const QList<QPair<QByteArray, QString>>& texts)
{
    // The end chunk is found by its zero length field plus its type, so the insertion point lies
    // before the length. The explicit size 8 keeps the leading zero bytes of the literal.
    static const QByteArray end = QByteArray("\0\0\0\0IEND", 8);
    const qsizetype at = png.lastIndexOf(end);
    // Covers both a missing end chunk (-1) and a match inside the eight signature bytes.
    if (at < 8)
        return false;
    QByteArray chunks;
    for (const auto& [keyword, text] : texts)
        chunks += pngTextChunk(keyword, text);
    png.insert(at, chunks);
    return true;
}

void writeMetadata(Exiv2::Image& file, const QString& prompt, const QString& webDomain)
{
    const std::string promptText = prompt.toStdString();
    const std::string domainText = webDomain.toStdString();
    const bool withDomain = !webDomain.isEmpty();

    Exiv2::ExifData exif;
    if (withDomain)
        exif["Exif.Image.Artist"] = domainText;
    exif["Exif.Image.ImageDescription"] = promptText;
    file.setExifData(exif);

    Exiv2::IptcData iptc;
    // This escape sequence declares UTF-8. Pure ASCII reads the same without it, so it is then
    // left out.
    if (!isAscii(prompt) || !isAscii(webDomain))
        iptc["Iptc.Envelope.CharacterSet"] = "\x1b%G";
    if (withDomain) {
        iptc["Iptc.Application2.Byline"] = domainText;
        iptc["Iptc.Application2.Contact"] = domainText;
    }
    iptc["Iptc.Application2.Keywords"] = promptText;
    iptc["Iptc.Application2.Caption"] = promptText;
    file.setIptcData(iptc);

    Exiv2::XmpData xmp;
    if (withDomain) {
        Exiv2::XmpArrayValue creator(Exiv2::xmpSeq);
        creator.read(domainText);
        xmp.add(Exiv2::XmpKey("Xmp.dc.creator"), &creator);
        // The contact info has to exist as a structure before its CiUrlWork field can be added
        // below it.
        Exiv2::XmpTextValue contact;
        contact.read("");
        contact.setXmpStruct();
        xmp.add(Exiv2::XmpKey("Xmp.iptc.CreatorContactInfo"), &contact);
        xmp["Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiUrlWork"] = domainText;
    }
    // With the language given explicitly, a prompt that itself begins with "lang=" is kept as text
    // and not parsed as a language qualifier.
    Exiv2::LangAltValue description("lang=x-default " + promptText);
    xmp.add(Exiv2::XmpKey("Xmp.dc.description"), &description);
    Exiv2::XmpArrayValue subject(Exiv2::xmpBag);
    subject.read(promptText);
    xmp.add(Exiv2::XmpKey("Xmp.dc.subject"), &subject);
    file.setXmpData(xmp);

    file.writeMetadata();
}

} // namespace

std::optional<QByteArray> encodeWithPromptMetadata(const QImage& image, EncodedImageFormat format,
                                                   const QString& prompt, const QString& webDomain, QString* error)
{
    auto fail = [error](const QString& text) -> std::optional<QByteArray> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (image.isNull())
        return fail(QStringLiteral("no picture"));

    // A fresh image of the same pixels, so no text entries of the caller's
    // image reach the file.
    QImage pixels(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    // The constructor above takes only the pixels, so an indexed image needs its palette set
    // again. The copy then gives the image its own memory instead of borrowing the caller's.
    pixels.setColorTable(image.colorTable());
    pixels = pixels.copy();

    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == EncodedImageFormat::png ? "png" : "jpeg");
    if (!writer.write(pixels))
        return fail(QStringLiteral("cannot encode the picture: %1").arg(writer.errorString()));
    buffer.close();

    prepareExiv2();
    try {
        Exiv2::Image::AutoPtr file =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
        if (!file.get())
            return fail(QStringLiteral("cannot open the encoded picture"));
        file->readMetadata();
        writeMetadata(*file, prompt, webDomain);
        // The rewritten file lives in the image's own IO; `encoded` still holds the picture
        // without metadata.
        Exiv2::BasicIo& io = file->io();
        if (io.open() != 0)
            return fail(QStringLiteral("cannot read the written picture"));
        const long size = io.size();
        QByteArray result(size, Qt::Uninitialized);
        const long read = io.read(reinterpret_cast<Exiv2::byte*>(result.data()), size);
        io.close();
        // A short read would leave part of the uninitialized buffer in the result.
        if (read != size)
            return fail(QStringLiteral("cannot read the written picture"));
        if (format == EncodedImageFormat::png) {
            // Added after the metadata writer, which rewrites a PNG's
            // "Description" chunk from what it read and drops an empty one.
            QList<QPair<QByteArray, QString>> texts;
            if (!webDomain.isEmpty())
                texts.append({"Author", webDomain});
            texts.append({"Description", prompt});
            if (!insertPngTextChunks(result, texts))
                return fail(QStringLiteral("the written PNG has no end chunk"));
        }
        return result;
    } catch (const std::exception& e) {
        return fail(QStringLiteral("cannot write the metadata: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace platform
