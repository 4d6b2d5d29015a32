/*
 * Fills lists of records from tab-separated tables, one loader per table. A loader clears its
 * list, gets the named rows from readTable and builds one record per row through the cell helpers,
 * which supply a fallback for what is missing or unreadable. The constructor loads nothing and the
 * loaders do not depend on each other, so they can run in any order and again at will. Only
 * blurMaskImage reads a loaded list: before loadBlurTypes has run it can offer just the blank
 * mask.
 */
#include "catalogue/KestruneData.h"

#include "catalogue/CSV.h"
#include "catalogue/CatalogueCells.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

#include <memory>

using catalogue_cells::strictFloat;
using catalogue_cells::strictInteger;

namespace {

// Hands out the owning pointer itself, so that shared() can fill it and resetShared() can empty
// it.
std::unique_ptr<KestruneData>& sharedInstance()
{
    static std::unique_ptr<KestruneData> instance;
    return instance;
}

using Row = NamedRow;

// The cell rules of the AI tables: a number only when it is the whole cell,
// a Boolean only for "1", a text as it stands; a missing column gives the
// field's fallback (false for Booleans).
qint64 integerCell(const Row& row, const char* column, qint64 fallback)
{
    // A missing column, an empty cell, "12px" and a number beyond 64 bits all end in the same
    // fallback, so a bad cell never costs the row.
    if (!row.contains(QLatin1String(column)))
        return fallback;
    return strictInteger(row.value(QLatin1String(column))).value_or(fallback);
}

float floatCell(const Row& row, const char* column, float fallback)
{
    if (!row.contains(QLatin1String(column)))
        return fallback;
    // The cell is read in double precision and narrowed afterwards; only a cell that is no number
    // at all takes the fallback.
    const auto value = strictFloat(row.value(QLatin1String(column)));
    return value ? float(*value) : fallback;
}

double doubleCell(const Row& row, const char* column, double fallback)
{
    if (!row.contains(QLatin1String(column)))
        return fallback;
    return strictFloat(row.value(QLatin1String(column))).value_or(fallback);
}

// A missing column reads as the empty text and so as false. The comparison is exact: "01", " 1"
// and "true" are false too, stricter than the prefix rule of catalogue_cells::boolean.
bool boolCell(const Row& row, const char* column)
{
    return row.value(QLatin1String(column)) == QLatin1String("1");
}

// The fallback serves a missing column only. A cell that is present but empty stays empty, so a
// default icon or image name does not replace it.
QString textCell(const Row& row, const char* column, const QString& fallback = {})
{
    return row.value(QLatin1String(column), fallback);
}

// Steps 2 and 3 of every loader: the named rows of the table, or nothing
// (with the loader's error line written) when it cannot be read.
std::optional<QList<Row>> readTable(const platform::Resources& resources, const QString& name,
                                    const QString& errorLine)
{
    QString error;
    const auto table = CSV<Named>::fromResource(resources, name, QStringLiteral("txt"), CSVDelimiter::tab(),
                                                QStringConverter::Utf8, true, &error);
    if (!table) {
        platform::debugLog(errorLine);
        // A missing resource leaves `error` empty, in which case the loader's own line is the
        // whole report.
        if (!error.isEmpty())
            platform::debugLog(error);
        return std::nullopt;
    }
    // The list is copied out because the table ends with this function. The rows stay usable,
    // since each holds a shared pointer to the header index.
    return table->rows();
}

} // namespace

// The instance is bound to the resources that are current at the first call and keeps them until
// resetShared(). The lists start empty; the caller runs the loaders.
KestruneData& KestruneData::shared()
{
    auto& instance = sharedInstance();
    if (!instance)
        instance = std::make_unique<KestruneData>(platform::Resources::shared());
    return *instance;
}

// References obtained earlier from shared() dangle after this. The next shared() makes a fresh
// catalogue whose tables must be loaded again.
void KestruneData::resetShared() { sharedInstance().reset(); }

// Only a reference is kept, so `resources` must outlive the catalogue.
KestruneData::KestruneData(platform::Resources& resources) : resources_(resources) {}

KestruneData::~KestruneData() = default;

// `n` is a position in blurTypes, not a blurTypeID. An index out of range, a name that is refused
// and an image that comes back null all fall through to the blank mask.
QImage KestruneData::blurMaskImage(qint64 n) const
{
    if (n >= 0 && n < blurTypes.size()) {
        const QString name = blurTypes.at(n).maskImage;
        // The name is table text, so it is checked before it is used to ask for a resource.
        if (platform::Resources::isPlainName(name)) {
            const QImage mask = resources_.image(name);
            if (!mask.isNull())
                return mask;
        }
    }
    return resources_.image(QStringLiteral("blankMask.png"));
}

void KestruneData::loadBlurTypes()
{
    // Clearing comes before reading, so a failed reload leaves the list empty and not with its
    // former records.
    blurTypes.clear();
    const auto rows = readTable(resources_, QStringLiteral("blur_types_data"),
                                QStringLiteral("error loading blur_types_data"));
    if (!rows)
        return;
    for (const Row& row : *rows) {
        BlurType t;
        t.blurTypeID = integerCell(row, "blurTypeID", 0);
        // An unreadable or missing cell is passed on as -1. Any raw value for which the conversion
        // gives nothing becomes lensfilter.
        t.blurMethod = blurMethodFromRawValue(integerCell(row, "blurMethod", -1)).value_or(BlurMethod::lensfilter);
        t.blurName = textCell(row, "name");
        t.blur = floatCell(row, "blur", 0);
        t.distortion = floatCell(row, "distortion", 0);
        t.distortionType = integerCell(row, "distortionType", 1);
        t.distortionCentered = boolCell(row, "distortionCentered");
        t.apertureType = floatCell(row, "apertureType", 0);
        // Non-zero fallbacks such as this one apply to a missing or unreadable cell; a cell
        // holding "0" gives 0.
        t.blurAspect = floatCell(row, "blurAspect", 0.4f);
        t.maskImage = textCell(row, "maskImage", QStringLiteral("blankMask.png"));
        t.useMask = boolCell(row, "useMask");
        t.edgeGlare = floatCell(row, "edgeGlare", 0);
        t.rgbSplit = floatCell(row, "rgbSplit", 0);
        t.rgbSplitType = integerCell(row, "rgbSplitType", 0);
        t.colorShift = QVector3D(floatCell(row, "colorShiftR", 0), floatCell(row, "colorShiftG", 0),
                                 floatCell(row, "colorShiftB", 0));
        // Each axis falls back by itself: "0.2" beside an unreadable Y gives the point (0.2, 0.5).
        t.tiltShift = QPointF(doubleCell(row, "tiltShiftX", 0.5), doubleCell(row, "tiltShiftY", 0.5));
        t.blurSoft = floatCell(row, "blurSoft", 0);
        t.rimBoost = floatCell(row, "rimBoost", 0);
        t.blurStar = floatCell(row, "blurStar", 0);
        t.focusDrift = floatCell(row, "focusDrift", 0);
        t.blurHighlights = floatCell(row, "blurHighlights", 0.3f);
        t.saturation = floatCell(row, "saturation", 1.0f);
        t.iconPath = textCell(row, "iconPath", QStringLiteral("blurTypeIcon1"));
        t.notes = textCell(row, "notes");
        blurTypes.append(t);
    }
}

// Records keep the order of the table, and presetID is taken over as it stands, without a check
// for duplicates or gaps. A position in the list is therefore not an ID.
void KestruneData::loadVideoPresetTypes()
{
    videoPresetTypes.clear();
    const auto rows = readTable(resources_, QStringLiteral("video_presets_data"),
                                QStringLiteral("error loading video_presets_data"));
    if (!rows)
        return;
    for (const Row& row : *rows) {
        VideoPresetType t;
        t.presetID = integerCell(row, "presetID", 0);
        t.categoryID = integerCell(row, "categoryID", 0);
        t.category = textCell(row, "category");
        t.name = textCell(row, "name");
        t.effect = textCell(row, "effect");
        t.model = textCell(row, "model");
        t.iconPath = textCell(row, "iconPath", QStringLiteral("video_none.jpg"));
        t.prompt = textCell(row, "prompt");
        videoPresetTypes.append(t);
    }
}

// Follows the same pattern as the other loaders, but its error line names the loader and not the
// table "remix_styles".
void KestruneData::loadRemixStyleTypes()
{
    remixStyleTypes.clear();
    const auto rows = readTable(resources_, QStringLiteral("remix_styles"),
                                QStringLiteral("error loading loadRemixStyleTypes"));
    if (!rows)
        return;
    for (const Row& row : *rows) {
        RemixStyleType t;
        t.styleID = integerCell(row, "styleID", 0);
        t.categoryID = integerCell(row, "categoryID", 0);
        t.category = textCell(row, "category");
        t.name = textCell(row, "name");
        // The same fallback icon name is used by loadStyleTypes; here too it stands in for a
        // missing column only.
        t.iconPath = textCell(row, "iconPath", QStringLiteral("styleTypeIcon1"));
        t.prompt = textCell(row, "prompt");
        remixStyleTypes.append(t);
    }
}

void KestruneData::loadStyleTypes()
{
    styleTypes.clear();
    const auto rows = readTable(resources_, QStringLiteral("style_types_data"),
                                QStringLiteral("error loading loadStyleTypes"));
    if (!rows)
        return;
    for (const Row& row : *rows) {
        StyleType t;
        t.styleID = integerCell(row, "styleID", 0);
        t.categoryID = integerCell(row, "categoryID", 0);
        t.category = textCell(row, "category");
        t.name = textCell(row, "name");
        t.keys = textCell(row, "keys");
        t.iconPath = textCell(row, "iconPath", QStringLiteral("styleTypeIcon1"));
        t.imagePath = textCell(row, "imagePath", QStringLiteral("spice_none_demo"));
        // Kept as text, unlike the numeric IDs around it, so leading zeros and non-digits survive.
        t.elementID = textCell(row, "elementID");
        // The neutral weight 1 replaces a missing or unreadable cell, while a written "0" is kept.
        t.weight = floatCell(row, "weight", 1.0f);
        t.description = textCell(row, "description");
        t.notes = textCell(row, "notes");
        styleTypes.append(t);
    }
}

void KestruneData::loadPromptDetails()
{
    promptDetails.clear();
    const auto rows = readTable(resources_, QStringLiteral("prompt_details_data"),
                                QStringLiteral("error loading prompt_details_data"));
    if (!rows)
        return;
    for (const Row& row : *rows) {
        PromptDetail t;
        // A row whose IDs cannot be read is still added, with 0 in their place.
        t.detailID = integerCell(row, "detailID", 0);
        t.categoryID = integerCell(row, "categoryID", 0);
        t.category = textCell(row, "category");
        t.detail = textCell(row, "detail");
        t.notes = textCell(row, "notes");
        promptDetails.append(t);
    }
}

void KestruneData::loadInspirationImages()
{
    InspirationImages.clear();
    const auto rows = readTable(resources_, QStringLiteral("inspiration_data"),
                                QStringLiteral("error loading InspirationImages"));
    if (!rows)
        return;
    for (const Row& row : *rows) {
        InspirationImage t;
        t.ID = integerCell(row, "ID", 0);
        t.categoryID = integerCell(row, "categoryID", 0);
        t.category = textCell(row, "category");
        t.imagePath = textCell(row, "imagePath");
        t.iconPath = textCell(row, "iconPath");
        t.prompt = textCell(row, "prompt");
        // The fallbacks here and for modelID repeat the field defaults of InspirationImage, and a
        // change to one needs the other. They act separately: an unreadable modelID gives 2 beside
        // whatever model name the row has.
        t.model = textCell(row, "model", QStringLiteral("Leonardo"));
        t.modelID = integerCell(row, "modelID", 2);
        t.notes = textCell(row, "notes");
        InspirationImages.append(t);
    }
}

void KestruneData::loadAdjustmentTypes()
{
    adjustmentTypes.clear();
    const auto rows = readTable(resources_, QStringLiteral("adjustment_types_data"),
                                QStringLiteral("error loading adjustment_types_data"));
    if (!rows)
        return;
    for (const Row& row : *rows) {
        // Only an exact "0" drops the row. An empty cell or a missing column passes this test, yet
        // boolCell below then sets `visible` to false, so a record in the list can still be marked
        // invisible.
        if (row.value(QStringLiteral("visible")) == QLatin1String("0"))
            continue;
        AdjustmentProperties t;
        t.ID0 = integerCell(row, "ID", 0);
        t.name = textCell(row, "name", QStringLiteral("blur"));
        t.title = textCell(row, "title", QStringLiteral("Blur"));
        t.defaultValue = floatCell(row, "defaultValue", 0);
        t.iconPath = textCell(row, "iconPath", QStringLiteral("icon-lensBlur.png"));
        t.sliderRange = integerCell(row, "sliderRange", 0);
        t.visible = boolCell(row, "visible");
        adjustmentTypes.append(t);
    }
}
