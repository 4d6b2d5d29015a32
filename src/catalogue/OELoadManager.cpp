/*
 * Loads presets, canvas elements and control help from tab-separated tables and answers lookups on
 * them. loadData empties each list and refills it: loadTypeList finds and decodes the file,
 * parseTypeList splits it into rows by column name, and the loaders turn the rows into records
 * with the lenient cell readers. The lookups are linear scans over those lists, so they find
 * nothing until loadData has run. They hand out the stored records themselves, so a change made
 * through one pointer is seen by every holder.
 */
#include "catalogue/OELoadManager.h"

#include "platform/files/Folders.h"

#include "catalogue/CatalogueCells.h"
#include "catalogue/ControlType.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OEPreset.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>

using namespace catalogue_cells;

namespace {

// A catalogue table is a few kilobytes; anything near this is not one.
constexpr qint64 kMaxTableBytes = 16LL * 1024 * 1024;

// Returned by reference so that shared() can create the instance in place and resetShared() can
// destroy it.
std::unique_ptr<OELoadManager>& sharedInstance()
{
    static std::unique_ptr<OELoadManager> instance;
    return instance;
}

// Reads a table file: UTF-8 unless a byte-order mark names UTF-16 or UTF-32.
bool readTableText(const QString& path, QString* text, QString* error)
{
    QFile file(path);
    // An empty path is reported by its own message; loadTypeList then logs the table name where
    // the path would stand.
    if (path.isEmpty()) {
        *error = QStringLiteral("no such resource");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.size() > kMaxTableBytes) {
        *error = QStringLiteral("file larger than %1 bytes").arg(kMaxTableBytes);
        return false;
    }
    const QByteArray bytes = platform::readUpTo(file, kMaxTableBytes);
    // The size is measured again on the bytes actually read, since it may differ from what the
    // file reported before reading.
    if (bytes.size() > kMaxTableBytes) {
        *error = QStringLiteral("file larger than %1 bytes").arg(kMaxTableBytes);
        return false;
    }
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    // Stateless decoding treats a character cut off at the end of the data as an error; a stateful
    // decoder would hold it back for a next call that never comes.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    *text = decoder(bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("the text is not valid UTF-8");
        return false;
    }
    // A mark left in the text would become part of the first column's name, and every lookup of
    // that column would miss.
    if (text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    return true;
}

} // namespace

// Built on the first call over the resources current at that time, with empty lists until
// loadData() is called.
OELoadManager& OELoadManager::shared()
{
    auto& instance = sharedInstance();
    if (!instance)
        instance = std::make_unique<OELoadManager>(platform::Resources::shared());
    return *instance;
}

// Ends the instance, so references from shared() must not be used afterwards. Records still held
// through shared pointers live on.
void OELoadManager::resetShared() { sharedInstance().reset(); }

OELoadManager::OELoadManager(platform::Resources& resources) : resources_(resources) {}

OELoadManager::~OELoadManager() = default;

// The loaders only append, so each list is emptied first; without that a second call would double
// the entries. For presets it matters twice, as their IDs are counted from the size of the list.
void OELoadManager::loadData()
{
    presetTypes = {};
    loadPresetTypes();
    elementTypes = {};
    loadElementTypes();
    controlTypes = {};
    loadControlTypes();
}

// Works in two passes: visible rows are collected and sorted by sub-category, then numbered by
// their final position.
void OELoadManager::loadPresetTypes()
{
    QList<std::shared_ptr<OEPreset>> kept;
    for (const Row& row : loadTypeList(QStringLiteral("OEPresetTypes.txt"))) {
        auto p = std::make_shared<OEPreset>();
        // The table's ID is provisional and is overwritten after the sort.
        p->presetID = integer(row, "presetID");
        p->name = text(row, "name");
        p->visible = boolean(row, "visible");
        p->category = text(row, "category");
        p->categoryID = integer(row, "categoryID");
        p->categoryItem = integer(row, "categoryItem");
        p->subCategory = text(row, "subCategory");
        p->filterGroup = text(row, "filterGroup");
        // Read with path(), so an empty cell means no file, whereas the text() fields keep an
        // empty cell as an empty text.
        p->displacement = path(row, "displacement");
        p->direction = real(row, "direction");
        p->eyeStripe = real(row, "eyeStripe");
        p->blendMode = integer(row, "blendMode");
        p->hueShift = real(row, "hueShift");
        p->intensity = real(row, "intensity");
        p->edgeBlur = real(row, "edgeBlur");
        p->useMask = real(row, "useMask");
        p->maskType = integer(row, "maskType");
        p->rgbSplit = real(row, "rgbSplit");
        p->rgbSplitType = real(row, "rgbSplitType");
        p->negative = real(row, "negative");
        p->grain = real(row, "grain");
        p->grainPath = path(row, "grainPath");
        p->clarity = real(row, "clarity");
        p->blur = real(row, "blur");
        p->distortion = real(row, "distortion");
        p->distortionType = integer(row, "distortionType");
        p->distortionCentered = boolean(row, "distortionCentered");
        p->rimBoost = real(row, "rimBoost");
        p->apertureType = integer(row, "apertureType");
        p->blurAspect = real(row, "blurAspect");
        p->colorShiftR = real(row, "colorShiftR");
        p->colorShiftG = real(row, "colorShiftG");
        p->colorShiftB = real(row, "colorShiftB");
        p->gamma = real(row, "gamma");
        p->saturation = real(row, "saturation");
        p->vignette = real(row, "vignette");
        p->colorMapPath = path(row, "colorMapPath");
        p->LUTPath = lutPath(row, "LUTPath");
        p->filterIntensity = real(row, "filterIntensity");
        p->edgeGlare = real(row, "edgeGlare");
        p->notes = text(row, "notes");
        // A missing "visible" column reads as false and would drop every preset.
        if (p->visible)
            kept.append(p);
    }
    // Stable, so presets of one sub-category keep their table order; an
    // absent sub-category sorts as the empty text.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        // The order goes by character code, so capitals come before small letters: "Zoom" sorts
        // ahead of "art".
        return QString::compare(a->subCategory.value_or(QString()), b->subCategory.value_or(QString()),
                                Qt::CaseSensitive) < 0;
    });
    for (const auto& p : kept) {
        // The size before appending is the position the preset is about to take. Rows with IDs 10,
        // 20, 30 in sub-categories "b", "a", "b" end in the order 20, 10, 30 and get the IDs 0, 1,
        // 2.
        p->presetID = presetTypes.size();
        presetTypes.append(p);
    }
}

// Elements keep their own IDs and their table order. The two category counts below depend on that
// order, so sorting here would change their results.
void OELoadManager::loadElementTypes()
{
    for (const Row& row : loadTypeList(QStringLiteral("OEElementTypes.txt"))) {
        auto e = std::make_shared<OEElementType>();
        e->index = integer(row, "index");
        e->index2 = integer(row, "index2");
        e->elementID = integer(row, "elementID");
        e->iconPath = path(row, "iconPath");
        e->imagePath = path(row, "imagePath");
        e->videoPath = path(row, "videoPath");
        e->videoLayer = boolean(row, "videoLayer");
        e->skyLayer = boolean(row, "skyLayer");
        e->name = text(row, "name");
        e->visible = boolean(row, "visible");
        e->groupID = integer(row, "groupID");
        e->groupType = text(row, "groupType");
        e->category = text(row, "category");
        e->categoryID = integer(row, "categoryID");
        e->categoryID2 = integer(row, "categoryID2");
        e->categoryItem = integer(row, "categoryItem");
        e->blendMode = integer(row, "blendMode");
        e->hasReflection = boolean(row, "hasReflection");
        e->hasShadow = boolean(row, "hasShadow");
        e->enableRotate = boolean(row, "enableRotate");
        // A missing column writes 0 over the record's own default of 0.6; the same happens to the
        // default of 1 in reflectionMode.
        e->skyColor = real(row, "skyColor");
        e->aspectFill = boolean(row, "aspectFill");
        // Both reflection names are read as text, so an empty cell gives a present but empty
        // value, unlike the image paths above.
        e->reflectionNormal = text(row, "reflectionNormal");
        e->reflectionOverlay = text(row, "reflectionOverlay");
        e->reflectionBlendMode = integer(row, "reflectionBlendMode");
        e->reflectionOverlayOpacity = real(row, "reflectionOverlayOpacity");
        e->reflectionWaveBoost = real(row, "reflectionWaveBoost");
        e->reflectionMode = integer(row, "reflectionMode");
        if (e->visible)
            elementTypes.append(e);
    }
}

// Every row is kept, as this table has no visibility test. A missing column gives an empty text.
void OELoadManager::loadControlTypes()
{
    for (const Row& row : loadTypeList(QStringLiteral("control_types.txt"))) {
        auto c = std::make_shared<ControlType>();
        c->name = row.value(QStringLiteral("name"));
        c->helpText = row.value(QStringLiteral("helpText"));
        controlTypes.append(c);
    }
}

QList<OELoadManager::Row> OELoadManager::loadTypeList(const QString& name) const
{
    return loadTypeList(name, true);
}

// With `inBundle` false, `name` is itself the file path. A read failure is logged and gives an
// empty list, which the caller cannot tell from a table without rows.
QList<OELoadManager::Row> OELoadManager::loadTypeList(const QString& name, bool inBundle) const
{
    const QString filePath = inBundle ? resources_.path(name) : name;
    QString text, error;
    if (!readTableText(filePath, &text, &error)) {
        platform::platformLog(QStringLiteral("Error during loadTypeList. ERROR: %1   PATH:%2")
                                  .arg(error, filePath.isEmpty() ? name : filePath));
        return {};
    }
    return parseTypeList(text, filePath);
}

// The first non-empty line is the header. Fields are split at tabs alone: quotes have no special
// meaning and stay in the field.
QList<OELoadManager::Row> OELoadManager::parseTypeList(const QString& text, const QString& source)
{
    QList<Row> rows;
    QStringList columns;
    bool haveHeader = false;
    int lineNumber = 0;
    for (QString line : text.split(u'\n')) {
        // Counted before blank lines are skipped, so the number in the log matches the line in the
        // file.
        ++lineNumber;
        // A CR of a CR LF line end is not part of the last field.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(u'\t');
        if (!haveHeader) {
            columns = fields;
            haveHeader = true;
            continue;
        }
        // The counts must be equal, which also keeps the index into `fields` below in range. Empty
        // fields count: under three columns, "a" followed by two tabs is accepted, while "a", a
        // tab and "b" is skipped.
        if (fields.size() != columns.size()) {
            platform::platformLog(QStringLiteral("Skipping line %1 of %2: %3 fields for %4 columns")
                                      .arg(lineNumber)
                                      .arg(source)
                                      .arg(fields.size())
                                      .arg(columns.size()));
            continue;
        }
        Row row;
        // When a column name occurs twice, the later field replaces the earlier one.
        for (qsizetype i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), fields.at(i));
        rows.append(row);
    }
    return rows;
}

// Expects the ID given by loadPresetTypes, which is the position in the sorted list and not the
// number in the table. Gives null when there is none.
std::shared_ptr<OEPreset> OELoadManager::getPresetByType(qint64 presetID) const
{
    for (const auto& p : presetTypes)
        if (p->presetID == presetID)
            return p;
    return nullptr;
}

// Goes by the ID from the table; among duplicates the first row wins. Rows dropped as invisible
// are not found.
std::shared_ptr<OEElementType> OELoadManager::getElementByType(qint64 elementID) const
{
    for (const auto& e : elementTypes)
        if (e->elementID == elementID)
            return e;
    return nullptr;
}

// No value means either an unknown element or one without an icon.
std::optional<QString> OELoadManager::getElementIcon(qint64 elementID) const
{
    const auto e = getElementByType(elementID);
    return e ? e->iconPath : std::nullopt;
}

// Starts at 1 and adds one each time categoryID rises from one element of the group to the next.
// An unknown group therefore gives 1.
qint64 OELoadManager::getCategoryCountByGroupType(const QString& groupType) const
{
    qint64 count = 1;
    qint64 previous = 0;
    for (const auto& e : elementTypes) {
        if (e->groupType != groupType)
            continue;
        // With categoryIDs 1, 1, 2, 3 the count goes 2, 2, 3, 4. A fall is not counted but the
        // next rise is, so 2, 1, 2 gives 3: categories are counted once each only if the table
        // lists them in ascending order.
        if (e->categoryID > previous)
            ++count;
        previous = e->categoryID;
    }
    return count;
}

std::optional<QString> OELoadManager::getControlHelpText(const QString& name) const
{
    for (const auto& c : controlTypes)
        if (c->name == name)
            return c->helpText;
    return std::nullopt;
}

// The comparison is case-sensitive, and an element without a name matches nothing, not even an
// empty text.
std::shared_ptr<OEElementType> OELoadManager::getElementByName(const QString& name) const
{
    for (const auto& e : elementTypes)
        if (e->name == name)
            return e;
    return nullptr;
}

// Makes a new record on each call and does not add it to elementTypes, so the caller may change it
// freely and getElementByType does not find it. Fields not set here keep the defaults of
// OEElementType.
std::shared_ptr<OEElementType> OELoadManager::getSkyElement() const
{
    auto sky = std::make_shared<OEElementType>();
    sky->index = 9999;
    sky->elementID = 9999;
    sky->categoryID = 9999;
    sky->category = QStringLiteral("sky");
    sky->visible = true;
    sky->categoryItem = 0;
    sky->blendMode = 0;
    sky->hasReflection = false;
    sky->hasShadow = false;
    return sky;
}

qint64 OELoadManager::getElementCategoryCount() const
{
    qint64 count = 1;
    for (const auto& e : elementTypes)
        if (e->groupID <= 2)
            count = 1 + e->categoryID2;
    return count;
}
