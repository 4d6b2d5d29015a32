/*
 * Turns the flare table's JSON text into presets and keeps one result per resource root. The
 * shared lookup fetches the bytes and hands them to the parser, which walks the presets in order
 * and wraps each JSON object in a reader that checks and converts its fields. The readers of one
 * parse all write to the same optional fault, where the first entry wins. Reading carries on with
 * placeholder values until the enclosing loop notices the fault, so half-filled specs can exist
 * for a while. They never leave the parser, which returns a table only when no fault was recorded.
 */
#include "canvas/flare/FlarePresetTable.h"

#include "platform/Services.h"
#include "platform/log/LogCategories.h"
#include "platform/resources/Resources.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>

#include <cmath>

namespace {

// A table is tiny; anything much larger is not one.
constexpr qint64 kMaxTableBytes = 4 * 1024 * 1024;

// The place is a path such as: preset "X", piece 3. The parser joins both texts into one message.
struct Fault {
    QString where;
    QString what;
};

// Keys are matched exactly, including case. A kind absent from this map is refused by
// Reader::kind.
const QHash<QString, FlareElementTypes>& kindNames()
{
    static const QHash<QString, FlareElementTypes> names = {
        {"element", FlareElementTypes::element},         {"dash", FlareElementTypes::dash},
        {"center", FlareElementTypes::center},           {"edge", FlareElementTypes::edge},
        {"caustic", FlareElementTypes::caustic},         {"chromaring", FlareElementTypes::chromaring},
        {"brightness", FlareElementTypes::brightness},   {"dashCaustic", FlareElementTypes::dashCaustic},
        {"rotateElement", FlareElementTypes::rotateElement},
    };
    return names;
}

// A form added here also needs its own case in readPiece, since that is where its keys are checked
// and its fields are filled.
const QHash<QString, FlarePieceForm>& formNames()
{
    static const QHash<QString, FlarePieceForm> names = {
        {"centre", FlarePieceForm::centre},
        {"placed", FlarePieceForm::placed},
        {"fixedSize", FlarePieceForm::fixedSize},
        {"addFlarePiece", FlarePieceForm::addFlarePiece},
        {"addFlarePieceAlt", FlarePieceForm::addFlarePieceAlt},
        {"addFlareCenterPiece", FlarePieceForm::addFlareCenterPiece},
    };
    return names;
}

// Reads the fields of one JSON object, recording the first fault.
class Reader {
public:
    // The fault is held by reference so that nested readers report into one place; it must outlive
    // the reader. The object is held by value, so a temporary may be passed in.
    Reader(const QJsonObject& o, QString where, std::optional<Fault>& fault)
        : o_(o), where_(std::move(where)), fault_(fault)
    {
    }

    // Refusing unknown keys catches misspelt optional ones: "offsety" would otherwise be ignored
    // and leave the offset at 0.
    void allow(std::initializer_list<const char*> keys)
    {
        QSet<QString> known;
        for (const char* k : keys)
            known.insert(QString::fromLatin1(k));
        for (auto it = o_.begin(); it != o_.end(); ++it)
            if (!known.contains(it.key()))
                fail(QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }
    // The fallback covers only an absent key. A null or a text under that key is a fault even when
    // a fallback is given, and so is an absent key without one.
    double number(const char* key, std::optional<double> fallback = std::nullopt)
    {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (v.isUndefined() && fallback)
            return *fallback;
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            fail(QStringLiteral("\"%1\" must be a finite number").arg(QLatin1String(key)));
            // A placeholder; the recorded fault makes the parser drop the whole table.
            return 0;
        }
        return v.toDouble();
    }
    int count(const char* key)
    {
        const double v = number(key);
        // The range test comes before the cast, so the conversion to int is exact: 12 passes, 2.5
        // and 1001 do not. After a failed read the 0 fails here too, but the earlier fault stays.
        if (v != std::floor(v) || v < 1 || v > 1000) {
            fail(QStringLiteral("\"%1\" must be a whole number from 1 to 1000").arg(QLatin1String(key)));
            return 0;
        }
        return int(v);
    }
    QString text(const char* key)
    {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (!v.isString() || v.toString().isEmpty()) {
            fail(QStringLiteral("\"%1\" must be a non-empty text").arg(QLatin1String(key)));
            return {};
        }
        return v.toString();
    }
    QString imageName(const char* key)
    {
        const QString name = text(key);
        // An empty name has already been reported by text().
        if (!name.isEmpty() && !platform::Resources::isPlainName(name))
            fail(QStringLiteral("\"%1\" must be a plain file name").arg(QLatin1String(key)));
        return name;
    }
    // An absent key means false; a present one must be a real boolean, so 0 or "true" is a fault.
    bool flag(const char* key)
    {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (v.isUndefined())
            return false;
        if (!v.isBool())
            fail(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        return v.toBool();
    }
    FlareElementTypes kind(const char* key)
    {
        const QString name = text(key);
        const auto it = kindNames().constFind(name);
        if (it == kindNames().constEnd()) {
            fail(QStringLiteral("unknown piece kind \"%1\"").arg(name));
            return FlareElementTypes::element;
        }
        return *it;
    }
    // Keeps the first fault only. Later ones are often consequences of the placeholders returned
    // after it and would hide the real cause.
    void fail(const QString& what)
    {
        if (!fault_)
            fault_ = Fault{where_, what};
    }

private:
    QJsonObject o_;
    QString where_;
    std::optional<Fault>& fault_;
};

// The form is read first because it decides which other keys are allowed and which fields are
// fixed. On a fault the piece comes back partly filled and the caller must look at `fault`.
FlarePieceSpec readPiece(const QJsonValue& value, const QString& where, std::optional<Fault>& fault)
{
    FlarePieceSpec p;
    if (!value.isObject()) {
        fault = fault ? fault : Fault{where, QStringLiteral("a piece must be an object")};
        return p;
    }
    Reader r(value.toObject(), where, fault);
    const QString form = r.text("form");
    const auto it = formNames().constFind(form);
    if (it == formNames().constEnd()) {
        r.fail(QStringLiteral("unknown build form \"%1\"").arg(form));
        return p;
    }
    p.form = *it;
    p.image = r.imageName("image");
    switch (p.form) {
    // Kind, opacity and depth are not accepted here and keep the defaults of FlarePieceSpec.
    case FlarePieceForm::centre:
        r.allow({"form", "image", "width", "height"});
        p.width = r.number("width");
        p.height = r.number("height");
        break;
    case FlarePieceForm::placed:
    case FlarePieceForm::fixedSize:
        r.allow({"form", "image", "kind", "width", "height", "opacity", "depth", "offsetY", "fill"});
        p.kind = r.kind("kind");
        p.width = r.number("width");
        p.height = r.number("height");
        p.opacity = r.number("opacity");
        p.depth = r.number("depth");
        p.offsetY = r.number("offsetY", 0.0);
        p.fill = r.flag("fill");
        break;
    // One scale fills both factors, so 0.5 gives width and height 0.5. Kind and fill are fixed by
    // the form, and naming them in the JSON is refused as an unknown key.
    case FlarePieceForm::addFlarePiece:
        r.allow({"form", "image", "depth", "opacity", "scale"});
        p.kind = FlareElementTypes::edge;
        p.depth = r.number("depth");
        p.opacity = r.number("opacity");
        p.width = p.height = r.number("scale");
        p.fill = true;
        break;
    // Opacity is fixed at 0 and is not an allowed key for this form.
    case FlarePieceForm::addFlarePieceAlt:
        r.allow({"form", "image", "depth", "scale"});
        p.kind = FlareElementTypes::brightness;
        p.depth = r.number("depth");
        p.opacity = 0;
        p.width = p.height = r.number("scale");
        p.fill = true;
        break;
    case FlarePieceForm::addFlareCenterPiece:
        r.allow({"form", "image", "width", "height"});
        p.width = r.number("width");
        p.height = r.number("height");
        break;
    }
    // Checked once for all forms, since a scale is stored as width and height too. Zero is
    // accepted.
    if (p.width < 0 || p.height < 0)
        r.fail(QStringLiteral("a size must not be negative"));
    return p;
}

// `pieceCount` is the number of pieces already read for the same preset and bounds the loop's
// place among them.
FlareLoopSpec readLoop(const QJsonValue& value, const QString& where, int pieceCount, std::optional<Fault>& fault)
{
    FlareLoopSpec l;
    if (!value.isObject()) {
        fault = fault ? fault : Fault{where, QStringLiteral("a loop must be an object")};
        return l;
    }
    Reader r(value.toObject(), where, fault);
    r.allow({"after", "count", "image", "kind", "k", "u", "opacity", "d0", "c", "offsetY", "fill"});
    const double after = r.number("after");
    // With 3 pieces the values 0 to 3 pass: 0 puts the run before the first piece, 3 behind the
    // last.
    if (after != std::floor(after) || after < 0 || after > pieceCount)
        r.fail(QStringLiteral("\"after\" must name one of the preset's %1 pieces (or 0)").arg(pieceCount));
    l.after = int(after);
    l.count = r.count("count");
    l.image = r.imageName("image");
    l.kind = r.kind("kind");
    l.k = r.number("k");
    const QJsonValue u = value.toObject().value(QLatin1String("u"));
    const QJsonArray range = u.toArray();
    // The size is tested before the elements are indexed. The lower bound must be strictly smaller
    // because the range is half-open: [0.2, 0.8] passes, [0.5, 0.5] would be empty.
    if (!u.isArray() || range.size() != 2 || !range[0].isDouble() || !range[1].isDouble()
        || !std::isfinite(range[0].toDouble()) || !std::isfinite(range[1].toDouble())
        || !(range[0].toDouble() < range[1].toDouble()))
        r.fail(QStringLiteral("\"u\" must be two finite numbers [a, b] with a < b"));
    else {
        l.uMin = range[0].toDouble();
        l.uMax = range[1].toDouble();
    }
    l.opacity = r.number("opacity");
    l.d0 = r.number("d0");
    l.c = r.number("c");
    l.offsetY = r.number("offsetY", 0.0);
    l.fill = r.flag("fill");
    // Testing the lower bound is enough, as uMax is greater than uMin; with k not negative either,
    // no product k·u can be negative.
    if (l.k < 0 || l.uMin < 0)
        r.fail(QStringLiteral("a size factor must not be negative"));
    return l;
}

} // namespace

// The pointer leads into `presets`, so it is valid only while the table lives and its list is
// unchanged. Parsed tables hold no duplicate names, so the first match is the only one.
const FlarePreset* FlarePresetTable::find(const QString& name) const
{
    for (const FlarePreset& p : presets)
        if (p.name == name)
            return &p;
    return nullptr;
}

// `error` may be null and is written only on refusal; success leaves its old text in place.
std::optional<FlarePresetTable> FlarePresetTable::parse(const QByteArray& json, QString* error)
{
    const auto refuse = [&](const QString& why) -> std::optional<FlarePresetTable> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Tested before parsing so that an oversized text costs no parsing work.
    if (json.size() > kMaxTableBytes)
        return refuse(QStringLiteral("the flare table is too large"));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull())
        return refuse(QStringLiteral("the flare table is not JSON: %1").arg(parseError.errorString()));
    // For a document that is not an object, object() yields an empty one, so this lookup finds
    // nothing and the next test refuses it.
    const QJsonValue list = doc.object().value(QLatin1String("presets"));
    if (!doc.isObject() || !list.isArray())
        return refuse(QStringLiteral("the flare table must be an object with a \"presets\" array"));

    FlarePresetTable table;
    std::optional<Fault> fault;
    QSet<QString> names;
    const QJsonArray presets = list.toArray();
    for (qsizetype i = 0; i < presets.size() && !fault; ++i) {
        // Counted from 1, and used until the name is known. Reader `r` keeps this position for its
        // own faults, while the base, pieces and loops are reported under the preset's name.
        const QString where = QStringLiteral("preset %1").arg(i + 1);
        if (!presets[i].isObject()) {
            fault = Fault{where, QStringLiteral("a preset must be an object")};
            break;
        }
        const QJsonObject o = presets[i].toObject();
        Reader r(o, where, fault);
        r.allow({"name", "base", "pieces", "loops", "about"});
        FlarePreset preset;
        preset.name = r.text("name");
        const QString at = preset.name.isEmpty() ? where : QStringLiteral("preset \"%1\"").arg(preset.name);
        if (names.contains(preset.name))
            r.fail(QStringLiteral("the name \"%1\" comes twice").arg(preset.name));
        names.insert(preset.name);
        if (o.contains(QLatin1String("about")) && !o.value(QLatin1String("about")).isString())
            r.fail(QStringLiteral("\"about\" must be a text"));

        const QJsonValue base = o.value(QLatin1String("base"));
        if (!base.isObject()) {
            r.fail(QStringLiteral("\"base\" must be an object"));
        } else {
            Reader b(base.toObject(), at + QStringLiteral(", base"), fault);
            b.allow({"image", "width", "height"});
            preset.baseImage = b.imageName("image");
            preset.baseWidth = b.number("width");
            preset.baseHeight = b.number("height");
            // Stricter than for pieces: a base of zero size is refused.
            if (preset.baseWidth <= 0 || preset.baseHeight <= 0)
                b.fail(QStringLiteral("the base size must be positive"));
        }

        const QJsonValue pieces = o.value(QLatin1String("pieces"));
        if (!pieces.isArray())
            r.fail(QStringLiteral("\"pieces\" must be an array"));
        // "pieces" is required but may be an empty array, while "loops" may be left out
        // altogether.
        const QJsonArray pieceList = pieces.toArray();
        for (qsizetype j = 0; j < pieceList.size() && !fault; ++j)
            preset.pieces << readPiece(pieceList[j], at + QStringLiteral(", piece %1").arg(j + 1), fault);

        const QJsonValue loops = o.value(QLatin1String("loops"));
        if (!loops.isUndefined() && !loops.isArray())
            r.fail(QStringLiteral("\"loops\" must be an array"));
        const QJsonArray loopList = loops.toArray();
        // Loops are read after the pieces because readLoop checks `after` against the final piece
        // count.
        for (qsizetype j = 0; j < loopList.size() && !fault; ++j) {
            const QString loopAt = at + QStringLiteral(", loop %1").arg(j + 1);
            preset.loops << readLoop(loopList[j], loopAt, int(preset.pieces.size()), fault);
            // Equal places are fine, so 1, 1, 3 passes and 2, 1 is refused.
            if (!fault && j > 0 && preset.loops[j].after < preset.loops[j - 1].after)
                fault = Fault{loopAt, QStringLiteral("loops must be listed in build order")};
        }
        table.presets << preset;
    }
    if (fault)
        return refuse(QStringLiteral("flare table, %1: %2").arg(fault->where, fault->what));
    return table;
}

// Callers share ownership of the cached table and must expect null.
std::shared_ptr<const FlarePresetTable> FlarePresetTable::shared()
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const FlarePresetTable>> byRoot;
    platform::Resources& resources = platform::Services::current().resources();
    // Held through reading and parsing, so threads asking at the same time do not load the table
    // twice.
    QMutexLocker lock(&mutex);
    const auto it = byRoot.constFind(resources.root());
    if (it != byRoot.constEnd())
        return *it;
    std::shared_ptr<const FlarePresetTable> table;
    const QByteArray json = resources.data(QStringLiteral("FlarePresets.json"), {}, kMaxTableBytes);
    QString error;
    if (json.isEmpty())
        qCWarning(lcCanvas, "The lens-flare table FlarePresets.json is missing");
    else if (auto parsed = parse(json, &error))
        table = std::make_shared<const FlarePresetTable>(std::move(*parsed));
    else
        qCWarning(lcCanvas, "%s", qPrintable(error));
    // A null result is stored as well: a missing or refused table is neither read again nor warned
    // about again for this root.
    byRoot.insert(resources.root(), table);
    return table;
}
