// See FakeStockPhotos.h.
#include "FakeStockPhotos.h"

#include <httplib.h>

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace fake_backend::stock_photos {

namespace {

// The colour is written as 0xRRGGBB without an alpha byte. The name doubles as a search word in
// answer().
struct Shade {
    const char* name;
    QRgb rgb;
};
const Shade shades[] = {{"red", 0xC8372D}, {"orange", 0xE38B2C}, {"yellow", 0xE8C547}, {"green", 0x3E8E41},
                        {"teal", 0x2A9D8F}, {"blue", 0x2F5DA8}, {"purple", 0x7B4B94}, {"grey", 0x6C757D}};
const char* const shapes[] = {"circle", "square", "triangle", "stripes", "rings"};
// Width by height in pixels: landscape, portrait, square, wide, tall, panorama.
const QSize proportions[] = {{4000, 3000}, {3000, 4000}, {3000, 3000}, {4000, 2250}, {2400, 3600}, {5000, 2000}};

// The null entries give photographers with parts of their name missing, which reach the JSON as
// null through textOrNull(). The username is set in every row, as photoJson() builds links from
// it.
struct Person {
    const char* username;
    const char* first;  // nullptr: none
    const char* last;
    const char* name;
};
const Person people[] = {{"amara_k", "Amara", "Kovacs", "Amara Kovacs"},
                         {"lowlight", "Jonas", nullptr, nullptr},
                         {"tideline", "Mei", "Lindqvist", nullptr},
                         {"north.window", nullptr, nullptr, nullptr},
                         {"r_okafor", "Ruth", "Okafor", "Ruth Okafor"}};

// Everything known about one photo. It is worked out from the index whenever needed and never
// stored, so lists, searches and renditions agree on it.
struct PhotoFacts {
    int index = 0;
    QString id;
    Shade shade;
    QString shape;
    QSize size;
    Person person;
};

// Shade changes with each index and shape after every eight, so the 40 pairs come up once before
// repeating. Index 9 gives "sp-0010", an orange square of 2400x3600 by r_okafor. The divisors are
// the table lengths written out: a table that grows needs its number changed here, and a table
// that shrinks would be read past its end.
PhotoFacts facts(int index)
{
    PhotoFacts f;
    f.index = index;
    f.id = QStringLiteral("sp-%1").arg(index + 1, 4, 10, QLatin1Char('0'));
    f.shade = shades[index % 8];
    f.shape = QLatin1String(shapes[(index / 8) % 5]);
    f.size = proportions[(index * 7 + index / 5) % 6];
    f.person = people[index % 5];
    return f;
}

// The reverse of the id made in facts(): "sp-0001" is index 0. It takes exactly four digits, and
// refuses "sp-0000" and numbers beyond librarySize, so a returned index is always within the
// library.
std::optional<int> indexOf(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^sp-(\\d{4})$"));
    const QRegularExpressionMatch m = pattern.match(id);
    if (!m.hasMatch())
        return std::nullopt;
    const int index = m.captured(1).toInt() - 1;
    if (index < 0 || index >= librarySize)
        return std::nullopt;
    return index;
}

// The first parameter of that name wins. A missing one and an empty one both give an empty string,
// so callers cannot tell them apart.
QString value(const StockPhotoRequest& request, const QString& name)
{
    for (const auto& [key, v] : request.query)
        if (key == name)
            return v;
    return {};
}

QJsonValue textOrNull(const char* text) { return text ? QJsonValue(QString::fromUtf8(text)) : QJsonValue(); }

// `base` must not end in a slash, since each path is joined to it with one. The picture links are
// one address with different width parameters, which image() turns into renditions.
QJsonObject photoJson(const PhotoFacts& f, const QString& base)
{
    const QString image = base + "/stock/photos/" + f.id + ".jpg";
    const QString user = f.person.username;
    QJsonObject userJson{
        {"id", "u-" + user},
        {"username", user},
        {"first_name", textOrNull(f.person.first)},
        {"last_name", textOrNull(f.person.last)},
        {"name", textOrNull(f.person.name)},
        {"bio", QJsonValue()},
        {"location", QJsonValue()},
        {"portfolio_url", QJsonValue()},
        {"profile_image", QJsonObject{{"small", image + "?w=32"}, {"medium", image + "?w=64"}, {"large", image + "?w=128"}}},
        {"links", QJsonObject{{"self", base + "/users/" + user}, {"html", base + "/@" + user},
                              {"photos", base + "/users/" + user + "/photos"}}},
        {"total_collections", 3},
        {"total_likes", 40 + f.index % 17},
        {"total_photos", 120 + f.index % 31},
    };
    // Width and height are those of the full photo, though image() never serves a side above 2048
    // pixels. "color" is the shade padded to six digits, for example "#C8372D" for red.
    QJsonObject json{
        {"id", f.id},
        {"width", f.size.width()},
        {"height", f.size.height()},
        {"color", QStringLiteral("#%1").arg(f.shade.rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper()},
        {"description", QStringLiteral("%1 %2").arg(QLatin1String(f.shade.name), f.shape)},
        {"likes", 10 + (f.index * 37) % 500},
        {"user", userJson},
        {"urls", QJsonObject{{"raw", image}, {"full", image + "?q=85"}, {"regular", image + "?w=1080"},
                             {"small", image + "?w=400"}, {"thumb", image + "?w=200"}}},
        {"links", QJsonObject{{"self", base + "/photos/" + f.id}, {"html", base + "/photos/" + f.id + "/page"},
                              {"download", image},
                              {"download_location", base + "/stock/photos/" + f.id + "/download"}}},
    };
    // Present on every third photo only (index 0, 3, 6 and so on); on the others the key is
    // absent, not null.
    if (f.index % 3 == 0)
        json.insert("exif", QJsonObject{{"aperture", "2.8"}, {"exposure_time", "1/250"}, {"focal_length", "35.0"},
                                        {"iso", "200"}, {"make", "Camera"}, {"model", "Model One"}});
    return json;
}

// "page" and "per_page" as the service reads them: page from 1, at most 30 a page.
std::pair<int, int> paging(const StockPhotoRequest& request)
{
    bool ok = false;
    // Missing, unreadable and below-one values all fall back, to page 1 here and 10 photos below.
    // A "per_page" of 50 becomes 30.
    int page = value(request, "page").toInt(&ok);
    if (!ok || page < 1)
        page = 1;
    int perPage = value(request, "per_page").toInt(&ok);
    if (!ok || perPage < 1)
        perPage = 10;
    return {page, std::min(perPage, 30)};
}

// Slices the index list and builds JSON for that slice alone. With 24 indices, page 3 of 10 starts
// at 20 and holds four photos; a page past the end is an empty array.
QJsonArray pageOf(const QList<int>& indices, int page, int perPage, const QString& base)
{
    QJsonArray array;
    // 64-bit, because a large page number times 30 would overflow an int.
    const qint64 first = qint64(page - 1) * perPage;
    for (qint64 i = first; i < std::min<qint64>(first + perPage, indices.size()); ++i)
        array.append(photoJson(facts(indices.at(int(i))), base));
    return array;
}

// Takes an array or an object. Any other kind of value would come out as an empty object, because
// toObject() gives that for a mismatch.
StockPhotoReply json(const QJsonValue& value, int status = 200)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return {status, document.toJson(QJsonDocument::Compact), "application/json"};
}

StockPhotoReply errors(const QString& message, int status)
{
    return json(QJsonObject{{"errors", QJsonArray{message}}}, status);
}

// Accepts the key in the header or as the "client_id" parameter. Only its presence counts; it is
// not compared with accessKey().
bool authorised(const StockPhotoRequest& request)
{
    static const QRegularExpression clientId(QStringLiteral("^Client-ID \\S+$"));
    return clientId.match(request.authorization).hasMatch() || !value(request, "client_id").isEmpty();
}

// Sizes are fractions of the shorter side, so a shape keeps its proportions and fits inside the
// picture at any rendition. Stripes are the exception and run across the full width.
void paintShape(QPainter& p, const QString& shape, const QRectF& r, const QColor& ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const double s = std::min(r.width(), r.height());
    const QPointF c = r.center();
    if (shape == "circle") {
        p.drawEllipse(c, s * 0.32, s * 0.32);
    } else if (shape == "square") {
        p.drawRect(QRectF(c.x() - s * 0.3, c.y() - s * 0.3, s * 0.6, s * 0.6));
    } else if (shape == "triangle") {
        QPainterPath path;
        path.moveTo(c.x(), c.y() - s * 0.35);
        path.lineTo(c.x() + s * 0.35, c.y() + s * 0.28);
        path.lineTo(c.x() - s * 0.35, c.y() + s * 0.28);
        path.closeSubpath();
        p.drawPath(path);
    } else if (shape == "stripes") {
        // Nine bands with the odd ones inked gives four stripes and leaves the top and bottom
        // edges free.
        const double band = r.height() / 9.0;
        for (int i = 1; i < 9; i += 2)
            p.drawRect(QRectF(r.left(), r.top() + i * band, r.width(), band));
    } else {
        // Any name not matched above is drawn as rings. They are outlines, so the brush goes and a
        // pen is set; the radii are 0.12, 0.24 and 0.36 of the shorter side.
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 3; ++i) {
            p.setPen(QPen(ink, s * 0.05));
            p.drawEllipse(c, s * 0.12 * i, s * 0.12 * i);
        }
    }
}

// "w", "max-w" and "max-h" may be combined, and the tightest bound wins. Unreadable or
// non-positive values are ignored, as are other parameters such as "q". For a 4000x3000 photo with
// w=400, the scale is min(0.1, 0.68), which gives 400x300.
StockPhotoReply image(const PhotoFacts& f, const StockPhotoRequest& request)
{
    // The rendition fits the asked bounds and keeps the photo's proportions;
    // never larger than 2048 pixels a side, so a fake photo stays cheap.
    double maxW = f.size.width(), maxH = f.size.height();
    bool ok = false;
    if (const double w = value(request, "w").toDouble(&ok); ok && w > 0)
        maxW = std::min(maxW, w);
    if (const double w = value(request, "max-w").toDouble(&ok); ok && w > 0)
        maxW = std::min(maxW, w);
    if (const double h = value(request, "max-h").toDouble(&ok); ok && h > 0)
        maxH = std::min(maxH, h);
    maxW = std::min(maxW, 2048.0);
    maxH = std::min(maxH, 2048.0);
    const double scale = std::min(maxW / f.size.width(), maxH / f.size.height());
    // At least one pixel a side: w=1 on a 5000x2000 photo gives a height of 0.4, which rounds down
    // to zero and would make a null image.
    const QSize size(std::max(1, int(std::floor(f.size.width() * scale))),
                     std::max(1, int(std::floor(f.size.height() * scale))));
    QImage picture(size, QImage::Format_RGB32);
    const QColor base = QColor::fromRgb(f.shade.rgb);
    picture.fill(base.darker(160));
    {
        // The block ends the painter before the picture is encoded below.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient glow(0, 0, 0, size.height());
        glow.setColorAt(0, base.lighter(130));
        glow.setColorAt(1, base.darker(200));
        p.fillRect(picture.rect(), glow);
        paintShape(p, f.shape, QRectF(picture.rect()), QColor(255, 255, 255, 200));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 85);
    return {200, jpeg, "image/jpeg"};
}

} // namespace

QString accessKey() { return QStringLiteral("fake-stock-access-key-0123456789abcdefGHIJK"); }

// The address gets a trailing slash here, while `base` itself must come without one.
QList<QPair<QString, QString>> settings(const QString& base)
{
    return {{"stock_photo_api_url", base + "/"},
            {"stock_photo_access_key", accessKey()},
            {"stock_photo_secret_key", QStringLiteral("fake-stock-secret-key-9876543210zyxwvuTSRQ")}};
}

// Sorts a request into a named group; an empty result means it belongs to none. The test is looser
// than the patterns in answer(): "/collections/a/b/photos" counts as "stock-pages" here but
// matches no collection there.
QString routeName(const QString& method, const QString& path)
{
    if (method != "GET")
        return {};
    if (path == "/search/photos" || (path.startsWith("/collections/") && path.endsWith("/photos")))
        return QStringLiteral("stock-pages");
    if (path.startsWith("/stock/photos/"))
        return path.endsWith("/download") ? QStringLiteral("stock-downloads") : QStringLiteral("stock-images");
    return {};
}

// The order of the checks decides the replies. Pictures come first and need no key, so their links
// work as plain addresses. Everything after that needs one, so an unknown path without a key gets
// 401 and not 404. The method is not looked at here.
StockPhotoReply answer(const StockPhotoRequest& request)
{
    static const QRegularExpression collection(QStringLiteral("^/collections/([^/]*)/photos$"));
    static const QRegularExpression picture(QStringLiteral("^/stock/photos/([A-Za-z0-9-]+)\\.jpg$"));
    static const QRegularExpression download(QStringLiteral("^/stock/photos/([A-Za-z0-9-]+)/download$"));
    const QString& path = request.path;

    if (QRegularExpressionMatch m = picture.match(path); m.hasMatch()) {
        const std::optional<int> index = indexOf(m.captured(1));
        if (!index)
            return {404, "no such photo", "text/plain"};
        return image(facts(*index), request);
    }
    if (!authorised(request))
        return errors(QStringLiteral("OAuth error: The access token is invalid"), 401);
    if (QRegularExpressionMatch m = download.match(path); m.hasMatch()) {
        const std::optional<int> index = indexOf(m.captured(1));
        if (!index)
            return errors(QStringLiteral("Couldn't find Photo"), 404);
        // Answers with the picture's address as JSON, not with the picture itself.
        return json(QJsonObject{{"url", request.base + "/stock/photos/" + facts(*index).id + ".jpg"}});
    }
    const auto [page, perPage] = paging(request);
    if (QRegularExpressionMatch m = collection.match(path); m.hasMatch()) {
        if (m.captured(1) != QLatin1String(collectionId))
            return errors(QStringLiteral("Couldn't find Collection"), 404);
        // The one known collection is simply the first collectionSize photos of the library.
        QList<int> indices;
        for (int i = 0; i < collectionSize; ++i)
            indices.append(i);
        return json(pageOf(indices, page, perPage, request.base));
    }
    if (path == "/search/photos") {
        // Words are lower-cased and split at white space, so a query of blanks alone counts as
        // missing.
        const QStringList words = value(request, "query").toLower().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        if (words.isEmpty())
            return errors(QStringLiteral("query is missing"), 400);
        QList<int> indices;
        for (int i = 0; i < librarySize; ++i) {
            const PhotoFacts f = facts(i);
            const QStringList tags{QLatin1String(f.shade.name), f.shape};
            // Every word must equal the photo's shade or shape exactly. "blue circle" finds index
            // 5 and then every 40th photo after it, within the library; "blue circles" finds none.
            if (std::all_of(words.begin(), words.end(), [&](const QString& w) { return tags.contains(w); }))
                indices.append(i);
        }
        const int total = int(indices.size());
        // The page count is rounded up: 25 matches at 10 a page make 3 pages, and no matches make
        // 0. A search without matches is still a 200 reply with an empty list.
        return json(QJsonObject{{"total", total},
                                {"total_pages", (total + perPage - 1) / perPage},
                                {"results", pageOf(indices, page, perPage, request.base)}});
    }
    return {404, "not found", "text/plain"};
}

// Copies the HTTP request into the plain form the other overload works on. Repeated parameters are
// all kept, and value() later reads the first. Without an "Authorization" header the text is
// empty, which leaves "client_id" as the only way to pass the key check.
StockPhotoReply answer(const httplib::Request& request, const QString& base)
{
    const auto text = [](const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); };
    StockPhotoRequest converted;
    converted.method = text(request.method);
    converted.path = text(request.path);
    for (const auto& [name, v] : request.params)
        converted.query.append({text(name), text(v)});
    converted.authorization = text(request.get_header_value("Authorization"));
    converted.base = base;
    return answer(converted);
}

} // namespace fake_backend::stock_photos
