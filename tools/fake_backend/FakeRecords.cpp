/*
 * Builds a fixed set of records and hands them one by one to FakeBackend::addRecord(). add() is
 * the entry point: it wraps plain values as typed fields, derives ids from names or prompts, and
 * draws the pictures with generatedPicture(). A gallery record's index ties its parts together,
 * since its prompt, name, shape and date all follow from it. Nothing is read from the clock or a
 * random source, so repeated calls build the same records.
 */
#include "FakeRecords.h"

#include "FakeBackend.h"
#include "FakePictures.h"

#include <QJsonObject>
#include <QUuid>

namespace fake_backend::demo_records {

namespace {

// Every date is counted back from this moment, one hour per record.
const QDateTime newest(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

// This and the two helpers below wrap a value as {"type","value"}, the form addRecord() demands;
// it answers false for a bare value.
QJsonObject text(const QString& value) { return {{"type", "string"}, {"value", value}}; }
QJsonObject number(qint64 value) { return {{"type", "int64"}, {"value", value}}; }
QJsonObject date(const QDateTime& value)
{
    // Converted to UTC and written with milliseconds, so `newest` becomes
    // "2026-12-01T12:00:00.000Z".
    return {{"type", "date"}, {"value", value.toUTC().toString(Qt::ISODateWithMs)}};
}

// A version 5 UUID is a hash of the namespace and the seed, so equal seeds give equal ids on every
// run. Two records with the same seed would share an id, and a change to the namespace would
// change all of them.
QString stableUuid(const QString& seed)
{
    static const QUuid space(QStringLiteral("{4F1C2B7E-93A5-4C0D-8E61-2D7B5A9C3E10}"));
    return QUuid::createUuidV5(space, seed).toString(QUuid::WithoutBraces).toUpper();
}

// The codes are those of galleryAspectRatio(): 0 wide, 1 high, anything else square. The two must
// stay in step, or a record's "aspectRatio" field would contradict its picture.
QSize gallerySize(int aspectRatio)
{
    switch (aspectRatio) {
    case 0:
        return {512, 352};
    case 1:
        return {352, 512};
    default:
        return {448, 448};
    }
}

} // namespace

// The position in this list is the record's index, so moving a prompt changes its record name,
// date and shape, while its id, made from the prompt, stays. add() loops over this list and not up
// to galleryCount, so a prompt added or removed needs that constant changed as well.
QStringList galleryPrompts()
{
    return {
        QStringLiteral("a lighthouse on a cliff at dusk, waves breaking below, warm window light"),
        QStringLiteral("a fox curled up in fresh snow, soft morning light"),
        QStringLiteral("a neon-lit street market in the rain, reflections on wet stones"),
        QStringLiteral("a glass greenhouse full of tropical plants, sunbeams through the mist"),
        QStringLiteral("an old steam train crossing a stone viaduct in autumn"),
        QStringLiteral("a paper boat drifting on a puddle that reflects the sky"),
        QStringLiteral("a desert canyon at noon, layered red rock, a single hiker"),
        QStringLiteral("a cosy reading nook with a cat asleep on a stack of books"),
        QStringLiteral("jellyfish glowing in deep blue water, macro photograph"),
        QStringLiteral("a mountain lake at sunrise, mist over the water, pine forest"),
        QStringLiteral("a vintage bicycle leaning on a yellow wall with flowers"),
        QStringLiteral("a futuristic city skyline at night with flying cars"),
        QStringLiteral("a bowl of ramen, steam rising, dark wooden table, studio light"),
        QStringLiteral("a hot air balloon over lavender fields at golden hour"),
        QStringLiteral("a portrait of an astronaut with flowers growing from the helmet"),
        QStringLiteral("a tiny cottage in a mushroom forest, fairy lights"),
        QStringLiteral("waves of sand dunes under a starry sky, long exposure"),
        QStringLiteral("a koi pond seen from above, orange fish, lily pads"),
        QStringLiteral("an abandoned library overgrown with ivy, light from a broken roof"),
        QStringLiteral("a red fox and a raven talking on a fallen log, storybook style"),
        QStringLiteral("a snowy village street at night, lanterns and footprints"),
        QStringLiteral("a surfer inside a turquoise wave, high speed photograph"),
        QStringLiteral("a watercolour of a harbour town with colourful houses"),
        QStringLiteral("a close-up of a dragonfly on a reed, morning dew"),
    };
}

// Shapes repeat in threes: records 0, 3 and 6 are wide, 1, 4 and 7 high, 2, 5 and 8 square.
int galleryAspectRatio(int index) { return index % 3; }

// Going back one hour per index keeps list order and date order the same. The last of the 24
// records, index 23, falls on 30 November 2026 at 13:00 UTC. The LL suffix makes the product
// 64-bit.
QDateTime galleryCreatedAt(int index) { return newest.addSecs(-3600LL * index); }

QList<News> news()
{
    return {
        {QStringLiteral("Video effects are here: turn a picture into a short clip from the explore screen."),
         QStringLiteral("https://example.com/vistaloom/news/video-effects")},
        {QStringLiteral("Twelve new remix styles for your photos."),
         QStringLiteral("https://example.com/vistaloom/news/remix-styles")},
        {QStringLiteral("Welcome to Vistaloom."), QStringLiteral("https://example.com/vistaloom/news/welcome")},
    };
}

// Goes on after a failure, so one refused record does not keep the later ones out; the result is
// true only if all were accepted. Calling it again replaces the records, because their types and
// names are the same.
bool add(FakeBackend& backend)
{
    bool ok = true;
    const QList<News> items = news();
    for (int i = 0; i < items.size(); ++i) {
        const QString name = QStringLiteral("demo-news-%1").arg(i + 1);
        // News items lie a week apart rather than an hour: 1 December, 24 November and 17
        // November. The call stands before `&& ok` because the other order would skip it once `ok`
        // is false.
        ok = backend.addRecord(QStringLiteral("News"), name, newest.addDays(-7LL * i),
                               {{"ID", text(stableUuid(name))},
                                {"title", text(QStringLiteral("NEWS"))},
                                {"description", text(items.at(i).description)},
                                {"url", text(items.at(i).url)}}) &&
             ok;
    }

    // As the publishing of a finished picture writes them.
    const QStringList prompts = galleryPrompts();
    for (int i = 0; i < prompts.size(); ++i) {
        const QString id = stableUuid(prompts.at(i));
        const int aspect = galleryAspectRatio(i);
        // The number is padded to two digits, from "demo-gallery-01" to "demo-gallery-24", so
        // sorting by name also gives the list order.
        ok = backend.addRecord(QStringLiteral("ImageGallery"), QStringLiteral("demo-gallery-%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                               galleryCreatedAt(i),
                               {{"ID", text(id)},
                                {"dateModified", date(galleryCreatedAt(i))},
                                {"iconName", text(QStringLiteral("icon_") + id + QStringLiteral(".jpg"))},
                                {"imageName", text(id + QStringLiteral(".jpg"))},
                                {"model", text(QStringLiteral("Leonardo"))},
                                {"prompt", text(prompts.at(i))},
                                {"aspectRatio", number(aspect)}},
                               {{QStringLiteral("iconData"), generatedPicture(prompts.at(i), gallerySize(aspect))}}) &&
             ok;
    }

    const QString promo = QStringLiteral("make short videos from your photos");
    // The three pictures share one prompt and differ by variant (0, 1 and 2) as well as size, so
    // each has its own colours and circles. The prompt is only drawn; the text stored for display
    // is "promoText".
    ok = backend.addRecord(QStringLiteral("AdManager"), QStringLiteral("demo-ad-1"), newest,
                           {{"activeID", number(1)},
                            {"active", number(1)},
                            {"name", text(QStringLiteral("demo_video_app"))},
                            {"URL", text(QStringLiteral("https://example.com/vistaloom/apps/video"))},
                            {"frequency", number(3)},
                            {"minUseCount", number(5)},
                            {"promoURL", text(QStringLiteral("https://example.com/vistaloom/apps/video"))},
                            {"promoText", text(QStringLiteral("Make short videos from your photos."))}},
                           {{QStringLiteral("image"), generatedPicture(promo, QSize(390, 844))},
                            {QStringLiteral("imageSquare"), generatedPicture(promo, QSize(600, 600), 1)},
                            {QStringLiteral("promoImage"), generatedPicture(promo, QSize(600, 300), 2)}}) &&
         ok;
    return ok;
}

} // namespace fake_backend::demo_records
