// The fake stock-photo service of the fake backend. It plays the photo search
// service the stock-photo picker talks to, from a fixed library of generated
// photos of varied shapes, colours and proportions:
//   GET /collections/<id>/photos?page=&per_page=    a page of a collection (an array)
//   GET /search/photos?query=&page=&per_page=       {"total","total_pages","results":[...]}
//   GET /stock/photos/<id>.jpg[?max-w=&max-h=&w=]   the photo, no larger than asked
//   GET /stock/photos/<id>/download?client_id=      the download report
// Pages and reports answer 401 without a "Client-ID" (header or "client_id"
// item). Each photo's tags are its colour and shape names ("red circle"); a
// search matches the photos whose tags hold every word of the query.
// Stateless: every answer is a pure function of the request.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace httplib {
struct Request;
}

namespace fake_backend {

struct StockPhotoRequest {
    QString method;
    QString path;
    QList<QPair<QString, QString>> query;  // decoded
    QString authorization;                 // the "Authorization" header
    QString base;                          // "http://127.0.0.1:<port>"
};

struct StockPhotoReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
};

namespace stock_photos {

// The collection the picker shows by default, and how many photos it holds.
inline constexpr char collectionId[] = "89420895";
inline constexpr int collectionSize = 95;
// Every photo of the library.
inline constexpr int librarySize = 240;

// The name a request counts under ("stock-pages", "stock-images",
// "stock-downloads"), or an empty text when the path is not this service's.
QString routeName(const QString& method, const QString& path);
StockPhotoReply answer(const StockPhotoRequest& request);
// The same for a request as the HTTP server received it.
StockPhotoReply answer(const httplib::Request& request, const QString& base);
// The program's settings that point the picker at this service on `base`.
QList<QPair<QString, QString>> settings(const QString& base);
// The access key those settings carry (a fixed, made-up value).
QString accessKey();

} // namespace stock_photos
} // namespace fake_backend
