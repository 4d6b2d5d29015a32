#include "storage/Note.h"

#include "platform/log/Log.h"

Note::Note(QString title, QString body)
    : id(QUuid::createUuid()), title(std::move(title)), body(std::move(body)),
      date(QDateTime::currentDateTimeUtc())
{
}

Note::Note(QUuid id, QString title, QString body, QDateTime date, bool pinned)
    : id(id), title(std::move(title)), body(std::move(body)), date(std::move(date)), pinned(pinned)
{
}

Note::~Note()
{
    platform::debugLog(title + QStringLiteral(" (") + id.toString(QUuid::WithoutBraces).toUpper() +
                       QStringLiteral(") deleted"));
}
