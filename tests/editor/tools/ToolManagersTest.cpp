// The element, water and adjustment tool managers over the real render core:
// the lists offered per element type and idiom, where each tool stores a
// slider value and how it reads it back, the slider ranges, the fallback of
// the tool lookup, and the scale tool resizing the editor's selected element.
#include "app/KestruneManager.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OEElementType.h"
#include "editor/MainViewController.h"
#include "editor/tools/ElementToolManager.h"
#include "editor/tools/FilterToolManager.h"
#include "editor/tools/SliderRange.h"
#include "model/OEElementProperties.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "platform/ui/DeviceIdiom.h"
#include "render/KestruneCore.h"
#include "support/TestEnvironment.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QSet>

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace {

using T = FilterToolType;
using R = SliderValueRange;
using platform::ui::DeviceIdiom;
using platform::ui::ScopedIdiomOverride;

// Each item becomes its raw name with the range's enum number in brackets, joined by spaces.
// Comparing the joined strings makes order and duplicates count, so two lists holding the same
// tools in a different order do not match.
QString describe(const QList<FilterToolItem>& items)
{
    QStringList parts;
    for (const FilterToolItem& item : items)
        parts << QStringLiteral("%1(%2)").arg(item.type.rawValue()).arg(int(item.slider));
    return parts.join(u' ');
}

// Compares lists by tool and range, printing both on failure.
void expectItems(const QList<FilterToolItem>& actual, const QList<FilterToolItem>& expected, const char* what)
{
    EXPECT_EQ(describe(actual), describe(expected)) << what;
}

// The defaults describe the plain element, so a row lists leading fields only as far as it needs
// them: {1, false, false, 0, true} reaches hasShadow and leaves hasReflection false. The rows are
// positional, so moving or inserting a field changes what they mean.
struct TypeFlags {
    qint64 groupID = 1;
    bool videoLayer = false;
    bool skyLayer = false;
    qint64 blendMode = 0;
    bool hasShadow = false;
    bool hasReflection = false;
};

// Copies just these six fields. Anything else in OEElementType keeps the value its own constructor
// gives it.
OEElementType typeWith(const TypeFlags& f)
{
    OEElementType type;
    type.groupID = f.groupID;
    type.videoLayer = f.videoLayer;
    type.skyLayer = f.skyLayer;
    type.blendMode = f.blendMode;
    type.hasShadow = f.hasShadow;
    type.hasReflection = f.hasReflection;
    return type;
}

// The colour tools every non-flare element ends with.
const QList<FilterToolItem> kColourTail = {
    {T::exposure, R::normalized0}, {T::gamma, R::normalized2},     {T::contrast, R::normalized2},
    {T::saturation, R::normalized2}, {T::color, R::normalized},    {T::temperature, R::normalized0},
    {T::tint, R::normalized0},     {T::blur, R::normalized},
};

// Each row runs a manager under one idiom and compares the whole list. Group 2 wins over every
// other flag: with all flags set on the phone it still gives two tools and no colour tail. The
// three video sky rows differ in idiom alone, and the phone row is the one expecting the video
// slider. The top gradient needs a sky whose blend is 1; blend 0 and blend 2 leave it out.
TEST(ElementToolListsTest, ListPerTypeAndIdiom)
{
    const FilterToolItem video{T::videoSlider, R::normalized}, opacity{T::opacity, R::normalized},
        scale{T::scaleXY, R::normalized3}, skyColour{T::skyColorIntensity, R::normalized},
        horizon{T::horizonFade, R::normalized}, top{T::topGradient, R::normalized}, flip{T::flipX, R::normalized},
        shadow{T::shadow, R::normalized}, reflection{T::reflection, R::normalized},
        fade{T::reflectionFade, R::normalized};
    struct Row {
        const char* name;
        TypeFlags flags;
        DeviceIdiom idiom;
        QList<FilterToolItem> expected;
    };
    // The explicit QList<FilterToolItem> before each braced part is needed because a bare brace
    // list cannot be an operand of +. Row order within a list matters, since the lists are
    // compared in sequence.
    const QList<Row> rows = {
        {"plain element", {}, DeviceIdiom::pad, QList<FilterToolItem>{opacity, scale} + kColourTail},
        {"flare, every flag set",
         {2, true, true, 1, true, true},
         DeviceIdiom::phone,
         {opacity, {T::brightness, R::normalized}}},
        {"flare on the tablet", {2}, DeviceIdiom::pad, {opacity, {T::brightness, R::normalized}}},
        {"video sky on the phone",
         {0, true, true, 0},
         DeviceIdiom::phone,
         QList<FilterToolItem>{video, opacity, scale, skyColour, horizon, flip} + kColourTail},
        {"video sky on the tablet",
         {0, true, true, 0},
         DeviceIdiom::pad,
         QList<FilterToolItem>{opacity, scale, skyColour, horizon, flip} + kColourTail},
        {"video sky on the desktop",
         {0, true, true, 0},
         DeviceIdiom::mac,
         QList<FilterToolItem>{opacity, scale, skyColour, horizon, flip} + kColourTail},
        {"sky of blend 1",
         {0, false, true, 1},
         DeviceIdiom::pad,
         QList<FilterToolItem>{opacity, scale, skyColour, horizon, top, flip} + kColourTail},
        {"sky of blend 2",
         {0, false, true, 2},
         DeviceIdiom::pad,
         QList<FilterToolItem>{opacity, scale, skyColour, horizon, flip} + kColourTail},
        {"video flag without sky on the phone",
         {1, true, false},
         DeviceIdiom::phone,
         QList<FilterToolItem>{video, opacity, scale} + kColourTail},
        {"shadow", {1, false, false, 0, true}, DeviceIdiom::pad, QList<FilterToolItem>{opacity, scale, shadow} + kColourTail},
        {"reflection",
         {1, false, false, 0, false, true},
         DeviceIdiom::pad,
         QList<FilterToolItem>{opacity, scale, reflection, fade} + kColourTail},
        {"everything on the phone",
         {0, true, true, 1, true, true},
         DeviceIdiom::phone,
         QList<FilterToolItem>{video, opacity, scale, skyColour, horizon, top, flip, shadow, reflection, fade} +
             kColourTail},
    };
    for (const Row& row : rows) {
        // loadTools takes no idiom argument, so the override has to be in place before it is
        // called and must live until the list is built.
        ScopedIdiomOverride idiom(row.idiom);
        ElementToolManager manager;
        // starFade appears in none of the expected lists, so a loadTools that switched to an
        // offered tool would be noticed in every row.
        manager.activeTool = T::starFade;
        manager.loadTools(typeWith(row.flags));
        expectItems(manager.allTools, row.expected, row.name);
        EXPECT_EQ(manager.activeTool, T::starFade) << row.name; // loading keeps the active tool
    }
    // The sizes the catalogue's extremes give.
    EXPECT_EQ(ElementToolManager::toolsFor(typeWith({}), false).size(), 10);
    // The 10 above is opacity and scale plus the eight colour tools. Here ten tools come before
    // the same eight, the video slider among them because the second argument is true, which makes
    // 18.
    EXPECT_EQ(ElementToolManager::toolsFor(typeWith({0, true, true, 1, true, true}), true).size(), 18);
}

TEST(ElementToolListsTest, WaterAndAdjustmentLists)
{
    ElementToolManager elements;
    elements.activeTool = T::blur;
    // An ordinary list is loaded first so that the exact comparison below also proves that
    // loadWaterTools replaces the list instead of appending to it.
    elements.loadTools(typeWith({}));
    elements.loadWaterTools();
    // The water tools have ranges of their own: reflectionExposure runs over normalized2, 0 to 2,
    // while the plain exposure tool uses normalized0, -1 to 1. Taking the range from the similarly
    // named colour tool would be wrong here.
    expectItems(elements.allTools,
                {{T::reflectionHorizon, R::normalized},
                 {T::reflectionDisplacement, R::normalized2},
                 {T::reflectionOverlayOpacity, R::normalized},
                 {T::reflectionBlendMode, R::normalized},
                 {T::reflectionStretch, R::normalized},
                 {T::reflectionShiftY, R::normalized0},
                 {T::reflectionExposure, R::normalized2},
                 {T::reflectionGamma, R::normalized2},
                 {T::reflectionSaturation, R::normalized2},
                 {T::reflectionTemperature, R::normalized0},
                 {T::reflectionTint, R::normalized0}},
                "water");
    // blur is not a water tool, so the active tool may be one the current list does not offer.
    EXPECT_EQ(elements.activeTool, T::blur);

    FilterToolManager filters;
    // A new adjustment manager offers nothing until loadTools runs, although it already has an
    // active tool.
    EXPECT_TRUE(filters.allTools.isEmpty());
    EXPECT_EQ(filters.activeTool, T::exposure);
    // vignette is missing from the adjustment list below, so finding it still active afterwards
    // shows that loading does not move the choice to an offered tool.
    filters.activeTool = T::vignette;
    filters.loadTools();
    expectItems(filters.allTools,
                {{T::filterIntensity, R::normalized},
                 {T::exposure, R::normalized0},
                 {T::gamma, R::normalized2},
                 {T::contrast, R::normalized2},
                 {T::saturation, R::normalized2},
                 {T::vibrance, R::normalized0},
                 {T::color, R::normalized},
                 {T::temperature, R::normalized0},
                 {T::tint, R::normalized0},
                 {T::filmGrain, R::normalized},
                 {T::rgbSplit, R::normalized},
                 {T::edgeGlare, R::normalized}},
                "adjustments");
    EXPECT_EQ(filters.activeTool, T::vignette);
}

TEST(ElementToolListsTest, ToolIndexFallsBackToTheFirstEntry)
{
    ElementToolManager manager;
    EXPECT_EQ(manager.activeTool, T::opacity);
    // Nothing offered yet: the asked tool with the unit range.
    EXPECT_EQ(manager.toolIndex(T::gamma).type, T::gamma);
    // With an empty list there is no first entry to fall back to, so the answer is built from the
    // question. gamma gets normalized here, not the normalized2 it has in the loaded lists.
    EXPECT_EQ(manager.toolIndex(T::gamma).slider, R::normalized);

    manager.loadWaterTools();
    struct Row {
        FilterToolType asked;
        FilterToolType type;
        SliderValueRange slider;
    };
    // The last two rows ask for tools the water list lacks and get its first entry,
    // reflectionHorizon. A caller therefore has to go on with the type in the returned item, not
    // with the one it asked for.
    for (const Row& row : {Row{T::reflectionHorizon, T::reflectionHorizon, R::normalized},
                           Row{T::reflectionShiftY, T::reflectionShiftY, R::normalized0},
                           Row{T::reflectionTint, T::reflectionTint, R::normalized0},
                           Row{T::opacity, T::reflectionHorizon, R::normalized},
                           Row{T::scaleXY, T::reflectionHorizon, R::normalized}}) {
        const FilterToolItem item = manager.toolIndex(row.asked);
        EXPECT_EQ(item.type, row.type) << qPrintable(row.asked.rawValue());
        EXPECT_EQ(item.slider, row.slider) << qPrintable(row.asked.rawValue());
    }
}

TEST(SliderRangeTest, RangesOfEveryKind)
{
    struct Row {
        SliderValueRange range;
        // nullopt marks a kind without bounds of its own, for which setSliderRange must leave the
        // slider as it was.
        std::optional<SliderBounds> bounds;
    };
    // The kinds with a hundred in their names still give unit-sized bounds: zeroToHundred is 0 to
    // 1 and negHundredToHundred is -1 to 1.
    const QList<Row> rows = {
        {R::normalized, SliderBounds{0, 1}},       {R::normalized2, SliderBounds{0, 2}},
        {R::normalized3, SliderBounds{0, 3}},      {R::normalized0, SliderBounds{-1, 1}},
        {R::zeroToHundred, SliderBounds{0, 1}},    {R::negHundredToHundred, SliderBounds{-1, 1}},
        {R::tiltShift, SliderBounds{0, 1}},        {R::adjustStraighten, SliderBounds{0, 1}},
        {R::maskOptions, std::nullopt},            {R::speed, std::nullopt},
        {R::normalized22, std::nullopt},           {R::none, std::nullopt},
    };
    ASSERT_EQ(rows.size(), 12);
    for (const Row& row : rows) {
        const int kind = int(row.range);
        EXPECT_EQ(sliderBounds(row.range), row.bounds) << kind;
        // A new slider for each row keeps the bounds of one kind from passing as the result of the
        // next.
        PDLSlider slider;
        slider.setRange(-7.0f, 9.0f); // a range no kind gives
        setSliderRange(&slider, row.range);
        // For a kind without bounds the expected result is the -7 to 9 set above, which proves the
        // slider was left untouched and not reset to some default.
        const SliderBounds expected = row.bounds.value_or(SliderBounds{-7.0f, 9.0f});
        EXPECT_FLOAT_EQ(slider.minimumValue(), expected.minimum) << kind;
        EXPECT_FLOAT_EQ(slider.maximumValue(), expected.maximum) << kind;
    }
    // Going from a wide range to a narrow one keeps the value inside it.
    PDLSlider slider;
    // 2.5 fits 0 to 3 but not -1 to 1, so narrowing the range has to pull the value down to the
    // new maximum, 1.
    setSliderRange(&slider, R::normalized3);
    slider.setValue(2.5f);
    setSliderRange(&slider, R::normalized0);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    setSliderRange(nullptr, R::normalized); // no slider: nothing happens
}

// A field of either record, or no field.
using Field = std::variant<std::monostate, float OEElementProperties::*, float OEImageProperties::*>;

// One write and its outcome: value goes into the tool, stored is what field must then hold, and
// readBack is what the tool reports. They can differ: gamma 1.5 is stored as 2 - 1.5 = 0.5 and
// reads back as 1.5. With an empty field, stored is ignored and neither record may change.
struct ValueRow {
    FilterToolType tool;
    float value;
    Field field;
    float stored;
    float readBack;
};

// The render core holds a small base photo whose properties the tools edit.
class ToolValuesTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        KestruneCore::resetShared();
        QImage photo(8, 6, QImage::Format_ARGB32_Premultiplied);
        // QImage leaves the pixels of a new image uninitialised, so they are filled before use.
        photo.fill(Qt::gray);
        // The fixture keeps its own shared pointer to the photo it installs, so the tests can look
        // at the very record the tools write to through the core.
        image = std::make_shared<OEImage>(photo);
        KestruneCore::shared().setImage(image);
    }
    // KestruneManager is reset as well because the scale test stores a pointer to a local editor
    // in it. An ASSERT that ends that test early skips the line that clears the pointer, and the
    // next test must not meet it.
    void TearDown() override
    {
        KestruneCore::resetShared();
        KestruneManager::resetShared();
    }
    // Returns a reference, so assigning to ip() overwrites the photo's record in place and the
    // photo keeps the same object.
    OEImageProperties& ip() { return *image->ip; }

    // Writes the row's value with a fresh element and photo record, then
    // checks that exactly the row's field changed and what reads back.
    template <typename Write, typename Read>
    void check(const ValueRow& row, std::shared_ptr<OEElementProperties> ep, Write write, Read read)
    {
        const QString name = row.tool.rawValue();
        *ep = OEElementProperties();
        // Both records are reset by assignment, not by swapping the objects, so a manager that
        // shares them sees the fresh values. The ep argument is a copy of the pointer and still
        // reaches the manager's record.
        ip() = OEImageProperties();
        // The expected records start from the defaults and get one changed field. Comparing whole
        // records then also catches a tool that writes to a second field or to the wrong record.
        OEElementProperties expectedEp;
        OEImageProperties expectedIp;
        // get_if gives null unless the variant holds exactly that kind of member pointer, so at
        // most one of the two branches runs, and neither does for an empty field.
        if (auto f = std::get_if<float OEElementProperties::*>(&row.field))
            expectedEp.*(*f) = row.stored;
        if (auto f = std::get_if<float OEImageProperties::*>(&row.field))
            expectedIp.*(*f) = row.stored;
        write(row.value);
        EXPECT_TRUE(*ep == expectedEp) << qPrintable(name) << ": element record";
        EXPECT_TRUE(ip() == expectedIp) << qPrintable(name) << ": photo record";
        // The read follows the write with no reset in between, so it also checks that the tool
        // undoes its own conversion.
        EXPECT_FLOAT_EQ(read(), row.readBack) << qPrintable(name);
    }
    std::shared_ptr<OEImage> image;
};

using EP = OEElementProperties;
using IP = OEImageProperties;

TEST_F(ToolValuesTest, ElementToolsStoreAndReadBack)
{
    // Some rows do not simply mirror the value. gamma, topGradient and reflectionGamma store 2
    // minus the slider value, so 0.25 becomes 1.75. videoSlider and scaleXY store theirs but
    // always read 1. The water temperature and tint go to the photo's ordinary temperature and
    // tint fields, while the water exposure, gamma and saturation have separate ones.
    const QList<ValueRow> rows = {
        {T::opacity, 0.37f, &EP::opacity, 0.37f, 0.37f},
        {T::blur, 0.41f, &EP::blur, 0.41f, 0.41f},
        {T::brightness, 0.43f, &EP::brightness, 0.43f, 0.43f},
        {T::contrast, 1.47f, &EP::contrast, 1.47f, 1.47f},
        {T::saturation, 0.53f, &EP::saturation, 0.53f, 0.53f},
        {T::color, 0.59f, &EP::hueShift, 0.59f, 0.59f},
        {T::temperature, -0.61f, &EP::temperature, -0.61f, -0.61f},
        {T::tint, 0.67f, &EP::tint, 0.67f, 0.67f},
        {T::clarity, 0.71f, &EP::clarity, 0.71f, 0.71f},
        {T::exposure, -0.73f, &EP::exposure, -0.73f, -0.73f},
        {T::gamma, 0.0f, &EP::gamma, 2.0f, 0.0f},
        {T::gamma, 1.5f, &EP::gamma, 0.5f, 1.5f},
        {T::videoSlider, 0.79f, &EP::videoTime, 0.79f, 1.0f},
        {T::shadow, 0.83f, &EP::shadowOpacity, 0.83f, 0.83f},
        {T::shadowBlur, 0.89f, &EP::shadowBlur, 0.89f, 0.89f},
        {T::reflection, 0.97f, &EP::reflectionOpacity, 0.97f, 0.97f},
        {T::reflectionBlur, 0.11f, &EP::reflectionBlur, 0.11f, 0.11f},
        {T::reflectionFade, 0.13f, &EP::reflectionFade, 0.13f, 0.13f},
        {T::bottomFade, 0.17f, &EP::bottomFade, 0.17f, 0.17f},
        {T::vibrance, 0.19f, &EP::vibrance, 0.19f, 0.19f},
        {T::zoomBlur, 0.23f, &EP::zoomBlur, 0.23f, 0.23f},
        {T::scaleXY, 2.29f, &EP::scaleXY, 2.29f, 1.0f},
        {T::starFade, 0.31f, &EP::starFade, 0.31f, 0.31f},
        {T::skyColorIntensity, 0.37f, &IP::skyColorIntensity, 0.37f, 0.37f},
        {T::horizonFade, 0.41f, &IP::horizonFade, 0.41f, 0.41f},
        {T::maskEdgeShift, 0.43f, &IP::maskEdgeShift, 0.43f, 0.43f},
        {T::topGradient, 0.25f, &IP::topGradient, 1.75f, 0.25f},
        {T::reflectionHorizon, 0.11f, &IP::reflectionHorizon, 0.11f, 0.11f},
        {T::reflectionDisplacement, 1.53f, &IP::reflectionDisplacement, 1.53f, 1.53f},
        {T::reflectionOverlayOpacity, 0.59f, &IP::reflectionOverlayOpacity, 0.59f, 0.59f},
        {T::reflectionStretch, 0.61f, &IP::reflectionStretch, 0.61f, 0.61f},
        {T::reflectionShiftY, -0.67f, &IP::reflectionShiftY, -0.67f, -0.67f},
        {T::reflectionTemperature, -0.71f, &IP::temperature, -0.71f, -0.71f},
        {T::reflectionTint, 0.73f, &IP::tint, 0.73f, 0.73f},
        {T::reflectionExposure, 1.79f, &IP::reflectionExposure, 1.79f, 1.79f},
        {T::reflectionGamma, 0.5f, &IP::reflectionGamma, 1.5f, 0.5f},
        {T::reflectionSaturation, 1.83f, &IP::reflectionSaturation, 1.83f, 1.83f},
        {T::filterIntensity, 0.3f, {}, 0, 1.0f},
        {T::filmGrain, 0.3f, {}, 0, 1.0f},
        {T::edgeBlur, 0.3f, {}, 0, 1.0f},
        {T::edgeGlare, 0.3f, {}, 0, 1.0f},
        {T::rgbSplit, 0.3f, {}, 0, 1.0f},
        {T::vignette, 0.3f, {}, 0, 1.0f},
        {T::negative, 0.3f, {}, 0, 1.0f},
        {T::flipX, 0.3f, {}, 0, 1.0f},
        {T::reset, 0.3f, {}, 0, 1.0f},
    };
    // Every tool but the water blend (below) has a row.
    QSet<FilterToolType> covered;
    // A set is used because gamma has two rows and must count once.
    for (const ValueRow& row : rows)
        covered.insert(row.tool);
    // The one tool left out is reflectionBlendMode. Its field is a qint64, which the float member
    // pointers in Field cannot name. A new tool type without a row makes this count fail.
    EXPECT_EQ(covered.size(), FilterToolType::caseCount - 1);

    ElementToolManager manager;
    // With no element to resize, the scaleXY row checks the record alone; the resizing has its own
    // test below.
    manager.selectedElement = [] { return nullptr; };
    for (const ValueRow& row : rows) {
        manager.activeTool = row.tool;
        check(
            row, manager.ep, [&](float v) { manager.setActiveToolValue(v, TouchPhase::moved); },
            [&] { return manager.activeToolValue(); });
    }
}

TEST_F(ToolValuesTest, WaterBlendSwitchesAtTheMiddle)
{
    ElementToolManager manager;
    manager.activeTool = T::reflectionBlendMode;
    struct Write {
        float value;
        qint64 stored;
    };
    // The middle belongs to the lower half: 0.5 stores 9 and 0.51 stores 0. The field is set to 4
    // before each write, a value neither half stores, so a write that did nothing would show.
    for (const Write& w : {Write{0.5f, 9}, Write{0.51f, 0}, Write{0.0f, 9}, Write{1.0f, 0}}) {
        ip().reflectionBlendMode = 4;
        manager.setActiveToolValue(w.value, TouchPhase::moved);
        EXPECT_EQ(ip().reflectionBlendMode, w.stored) << w.value;
    }
    struct Read {
        qint64 stored;
        float value;
    };
    // Reading gives only the two ends. 9 and 10 read 0 while 0 and 8 read 1, so a slider left at
    // 0.51 stores 0 and comes back as 1.
    for (const Read& r : {Read{8, 1.0f}, Read{0, 1.0f}, Read{9, 0.0f}, Read{10, 0.0f}}) {
        ip().reflectionBlendMode = r.stored;
        EXPECT_FLOAT_EQ(manager.activeToolValue(), r.value) << r.stored;
    }
}

TEST_F(ToolValuesTest, AdjustmentToolsStoreAndReadBack)
{
    // Not const, because the tools without a mapping are appended further down.
    QList<ValueRow> rows = {
        {T::blur, 0.37f, &IP::blur, 0.37f, 0.37f},
        {T::brightness, 0.41f, &IP::brightness, 0.41f, 0.41f},
        {T::contrast, 1.43f, &IP::contrast, 1.43f, 1.43f},
        {T::saturation, 0.47f, &IP::saturation, 0.47f, 0.47f},
        {T::color, 0.53f, &IP::hueShift, 0.53f, 0.53f},
        {T::temperature, -0.59f, &IP::temperature, -0.59f, -0.59f},
        {T::tint, 0.61f, &IP::tint, 0.61f, 0.61f},
        {T::clarity, 0.67f, &IP::clarity, 0.67f, 0.67f},
        {T::exposure, -0.71f, &IP::exposure, -0.71f, -0.71f},
        {T::gamma, 0.0f, &IP::gamma, 2.0f, 0.0f},
        {T::gamma, 1.0f, &IP::gamma, 1.0f, 1.0f},
        {T::topGradient, 0.2f, &IP::topGradient, 1.8f, 0.2f},
        {T::filterIntensity, 0.73f, &IP::filterIntensity, 0.73f, 0.73f},
        {T::filmGrain, 0.79f, &IP::filmGrain, 0.79f, 0.79f},
        {T::edgeBlur, 0.83f, &IP::edgeBlur, 0.83f, 0.83f},
        {T::edgeGlare, 0.89f, &IP::edgeGlare, 0.89f, 0.89f},
        {T::rgbSplit, 0.97f, &IP::rgbSplit, 0.97f, 0.97f},
        {T::vignette, 0.11f, &IP::vignette, 0.11f, 0.11f},
        {T::vibrance, -0.13f, &IP::vibrance, -0.13f, -0.13f},
        {T::negative, 0.17f, &IP::negative, 0.17f, 0.17f},
    };
    // Every other tool writes nothing and reads 1.
    QSet<FilterToolType> mapped;
    // The mapped tools are collected before anything is appended, so the loop below adds each
    // missing tool exactly once.
    for (const ValueRow& row : rows)
        mapped.insert(row.tool);
    for (FilterToolType tool : FilterToolType::allCases())
        if (!mapped.contains(tool))
            rows.append({tool, 0.3f, {}, 0, 1.0f});
    // One row per tool plus one, since gamma is tried with two values: 0 is stored as 2, and 1
    // stays 1.
    ASSERT_EQ(rows.size(), FilterToolType::caseCount + 1);

    FilterToolManager manager;
    // The adjustment manager is handed no element record. This one fills the parameter of check
    // and is expected to stay at its defaults.
    auto ep = std::make_shared<OEElementProperties>();
    for (const ValueRow& row : rows) {
        manager.activeTool = row.tool;
        check(
            row, ep, [&](float v) { manager.setActiveToolValue(v); }, [&] { return manager.activeToolValue(); });
    }
}

TEST_F(ToolValuesTest, WithoutABasePhotoImageToolsDoNothingAndReadOne)
{
    KestruneCore::resetShared(); // a core with no photo installed
    FilterToolManager filters;
    // The fixture still holds its photo, but the tools look it up through the core, so after the
    // reset they find none. The write is dropped and the read gives the neutral 1 instead of 0.5.
    filters.activeTool = T::exposure;
    filters.setActiveToolValue(0.5f);
    EXPECT_FLOAT_EQ(filters.activeToolValue(), 1.0f);

    ElementToolManager elements;
    elements.activeTool = T::reflectionHorizon;
    elements.setActiveToolValue(0.5f, TouchPhase::moved);
    EXPECT_FLOAT_EQ(elements.activeToolValue(), 1.0f);
    // Element tools still work on the element's record.
    elements.activeTool = T::opacity;
    elements.setActiveToolValue(0.25f, TouchPhase::moved);
    EXPECT_FLOAT_EQ(elements.ep->opacity, 0.25f);
    EXPECT_FLOAT_EQ(elements.activeToolValue(), 0.25f);
}

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 120, 40));
    return image;
}

TEST_F(ToolValuesTest, ScaleResizesTheEditorsSelectedElementBySquare)
{
    // Wired as the program wires it: the coordinator's editor and its selection.
    MainViewController editor;
    KestruneManager::shared().mainViewController = &editor;
    auto* element = new ElementView(new CanvasImageView(picture(200, 100)), 77);
    // Declared after the editor, so the element is destroyed before it on every way out of the
    // test, including a failed ASSERT.
    std::unique_ptr<ElementView> owner(element);
    element->setFrame(QRectF(0, 0, 200, 100));
    element->setShowEditingHandlers(true); // as selecting it does
    editor._selectedElement = element;

    ElementToolManager manager;
    manager.activeTool = T::scaleXY;
    // The began call fixes the starting point of the drag. The factors that follow apply to the
    // 200 by 100 the element has at this moment.
    manager.setActiveToolValue(1.0f, TouchPhase::began);
    manager.setActiveToolValue(1.5f, TouchPhase::moved);
    EXPECT_FLOAT_EQ(manager.ep->scaleXY, 1.5f);
    // The slider value is squared: 1.5 gives 2.25, so 200 by 100 becomes 450 by 225.
    EXPECT_NEAR(element->bounds().width(), 200 * 2.25, 1e-6);
    EXPECT_NEAR(element->bounds().height(), 100 * 2.25, 1e-6);
    manager.setActiveToolValue(0.8f, TouchPhase::ended);
    // 0.8 squared is 0.64, which gives 128 from the starting 200 and not from the 450 of the
    // previous step, so the steps of one drag do not pile up. The tolerance is wider than above
    // because 0.8f, unlike 1.5f, is not exact in binary.
    EXPECT_NEAR(element->bounds().width(), 200 * 0.64, 1e-4);
    // The scale tool reads 1 whatever was stored, so the next drag starts from a neutral slider.
    EXPECT_FLOAT_EQ(manager.activeToolValue(), 1.0f);
    // Never below the element's minimum size.
    ASSERT_GT(element->minimumSize(), 0.0);
    manager.setActiveToolValue(1.0f, TouchPhase::began);
    manager.setActiveToolValue(0.1f, TouchPhase::moved);
    // 0.1 squared is a hundredth, which would take the height to one unit or less. The height is
    // the shorter side, so it is the one that stops at the minimum.
    EXPECT_NEAR(element->bounds().height(), element->minimumSize(), 1e-4);
    manager.setActiveToolValue(0.8f, TouchPhase::ended);

    // Without handles shown the element keeps its size; the value is stored.
    element->setShowEditingHandlers(false);
    manager.setActiveToolValue(1.0f, TouchPhase::began);
    // Taken after the began call, so the comparison covers just the effect of the move.
    const double width = element->bounds().width();
    manager.setActiveToolValue(2.0f, TouchPhase::moved);
    EXPECT_DOUBLE_EQ(element->bounds().width(), width);
    EXPECT_FLOAT_EQ(manager.ep->scaleXY, 2.0f);

    // No selection, no editor: only the value is stored.
    editor._selectedElement = nullptr;
    manager.setActiveToolValue(2.5f, TouchPhase::moved);
    // The two ways of having no element are tried in turn: first an editor without a selection,
    // then no editor at all. Clearing the shared pointer here also means it no longer refers to
    // the local editor when the test ends.
    KestruneManager::shared().mainViewController = nullptr;
    manager.setActiveToolValue(2.75f, TouchPhase::moved);
    EXPECT_FLOAT_EQ(manager.ep->scaleXY, 2.75f);
}

// A tool chosen as the strips choose one: the item's range on the editor's
// own tool slider, the slider showing the stored value, and the slider's
// value written back.
TEST_F(ToolValuesTest, TheEditorsSliderEditsTheActiveTool)
{
    MainViewController editor;
    editor.buildScreenLayout();
    PDLSlider* slider = editor.slider;
    // setSliderRange accepts a null slider, but the direct calls on it below do not, so the test
    // stops here if the layout gave none.
    ASSERT_TRUE(slider);
    // The order matters. The active tool comes first because read() asks the manager for that
    // tool's value. The range comes before the value because the slider clamps to its current
    // range: a stored 2 set while the range is still 0 to 1 would show as 1. The auto parameters
    // let both kinds of manager use it.
    const auto choose = [slider](auto& manager, FilterToolItem item, auto read) {
        manager.activeTool = item.type;
        setSliderRange(slider, item.slider);
        slider->setValue(read());
    };

    ElementToolManager water;
    water.loadWaterTools();
    // Written straight into the photo's record, so the slider can show 0.3 only by reading it back
    // through the tool.
    ip().reflectionHorizon = 0.3f;
    choose(water, water.toolIndex(T::reflectionHorizon), [&] { return water.activeToolValue(); });
    EXPECT_FLOAT_EQ(slider->minimumValue(), 0.0f);
    EXPECT_FLOAT_EQ(slider->maximumValue(), 1.0f);
    EXPECT_NEAR(slider->value(), 0.3f, 1e-3);
    slider->setValue(0.7f);
    // The test passes the slider's value on itself, as a drag in progress.
    water.setActiveToolValue(slider->value(), TouchPhase::moved);
    EXPECT_NEAR(ip().reflectionHorizon, 0.7f, 1e-3);

    // The water gamma starts neutral: the slider sits in the middle of 0…2.
    choose(water, water.toolIndex(T::reflectionGamma), [&] { return water.activeToolValue(); });
    EXPECT_FLOAT_EQ(slider->maximumValue(), 2.0f);
    // A fresh photo holds a water gamma of 1, and 2 - 1 is 1 again, so the inverted scale does not
    // move the neutral point.
    EXPECT_NEAR(slider->value(), 1.0f, 1e-3);

    FilterToolManager adjustments;
    adjustments.loadTools();
    // Index 2 is gamma, after filterIntensity and exposure. The assertion below stops the test if
    // the order of the list changes.
    choose(adjustments, adjustments.allTools[2], [&] { return adjustments.activeToolValue(); });
    ASSERT_EQ(adjustments.activeTool, T::gamma);
    struct Row {
        float slider;
        float gamma;
    };
    // The stored gamma is 2 minus the slider value. For 5 the slider first clamps to its maximum
    // of 2, so 0 is stored and not -3.
    for (const Row& row : {Row{1.0f, 1.0f}, Row{0.0f, 2.0f}, Row{2.0f, 0.0f}, Row{5.0f, 0.0f}}) {
        slider->setValue(row.slider); // the slider keeps its range
        adjustments.setActiveToolValue(slider->value());
        EXPECT_NEAR(ip().gamma, row.gamma, 1e-3) << row.slider;
    }
}

} // namespace
