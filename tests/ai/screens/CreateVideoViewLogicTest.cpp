// The video effects screen's decisions without widgets: applying and
// selecting presets (duplicated ids, unknown ids, an empty catalogue), what
// create starts for each kind of preset, the prompt edits, the camera
// phrases, the preset row, the frames' look and the create rule per model,
// the sections per job state and the centring of the preset row.
#include "ai/screens/CreateVideoViewLogic.h"

#include "ai/screens/CreateVideoViewFrameLook.h"

#include "catalogue/PromptDetail.h"
#include "catalogue/VideoPresetType.h"

#include <gtest/gtest.h>

namespace {

// All rows share one icon path, because these tests never compare it. The arguments that matter
// here are the id, which the lookups use, and the model, which decides the kind of job.
VideoPresetType preset(qint64 id, const QString& name, const QString& effect, const QString& model,
                       const QString& prompt)
{
    VideoPresetType p;
    p.presetID = id;
    p.name = name;
    p.effect = effect;
    p.model = model;
    p.prompt = prompt;
    p.iconPath = QStringLiteral("video_none.jpg");
    return p;
}

// A small catalogue with each kind of row, a duplicated id and a veo3 row.
QList<VideoPresetType> catalogue()
{
    // The order of the rows is part of the tests. Index 0 is what an unknown id falls back to, and
    // index 4 is the second record with id 3, which the selection test taps to tell a lookup by id
    // from the record itself.
    return {
        preset(0, "None", "None", "pixverse", ""),
        preset(1, "Custom", "None", "pixverse", "custom prompt"),
        preset(2, "Transform", "Morph", "pixverse", "morph between"),
        preset(3, "Orbit", "None", "pixverse", "camera orbits"),
        preset(3, "Orbit Twin", "Twin", "pixverse", "twin orbit"),
        preset(5, "Inflate", "Inflate", "pika", "puffs up"),
        preset(7, "Cinema", "None", "veo3", "a cinematic shot"),
        preset(9, "Other", "x", "runway", "other provider"),
    };
}

// A picture of one flat colour, so that reading pixel (0, 0) is enough to tell the first frame
// from the last. RGB32 has no alpha, so the colour reads back exactly as it was filled.
QImage picture(QColor colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// No catalogue is passed in here, so these are the values a screen has before any preset was
// applied. The prompt starts empty; "Static " appears only once preset 0 is really applied, as the
// next test shows.
TEST(CreateVideoViewLogic, StartsAsTheNonePresetOnPixverse)
{
    CreateVideoViewLogic logic;
    EXPECT_EQ(logic.presetID, 0);
    EXPECT_EQ(logic.effect_name, "None");
    EXPECT_EQ(logic.effect, "None");
    EXPECT_EQ(logic.ai_model, "pixverse");
    EXPECT_TRUE(logic.textInput.isEmpty());
    EXPECT_EQ(logic.textFieldHeight, std::make_pair(3, 10));
    EXPECT_DOUBLE_EQ(logic.imageHeight, 200.0);
    EXPECT_EQ(CreateVideoViewLogic::startText(), "[Optional] Add camera movement.");

    // With a first frame, create is a 5 s pixverse job with the effect "None".
    logic.image = picture(Qt::red);
    const auto request = logic.jobRequest();
    // The optional must hold a request before the lines below read through it, so this check stops
    // the test instead of only noting a failure.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->provider, CreateVideoViewLogic::JobRequest::Provider::pixverse);
    EXPECT_EQ(request->effect, "None");
    EXPECT_EQ(request->duration, 5);
    EXPECT_FALSE(request->lastFrame);
}

TEST(CreateVideoViewLogic, ApplyPresetFillsTheFieldsAndReplacesThePrompt)
{
    // Each row gives the id to apply and the fields expected afterwards. The prompt kept for the
    // job (effectPrompt) has no trailing blank, while the text field gets one, so that words typed
    // next are separated: "camera orbits" becomes "camera orbits ".
    struct Row {
        const char* name;
        qint64 id;
        QString effectName, effect, model, effectPrompt, text;
    } rows[] = {
        {"None leaves Static and a blank", 0, "None", "None", "pixverse", "", "Static "},
        {"a preset's prompt and a blank", 3, "Orbit", "None", "pixverse", "camera orbits", "camera orbits "},
        {"pika preset", 5, "Inflate", "Inflate", "pika", "puffs up", "puffs up "},
        {"an unknown id applies the first preset", 42, "None", "None", "pixverse", "", "Static "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CreateVideoViewLogic logic;
        // The text, line range and height are first set to values no preset gives, so the checks
        // below can only pass if applyPreset writes all three again.
        logic.textInput = "typed by the user";
        logic.textFieldHeight = {1, 2};
        logic.imageHeight = 50;
        // The id is stored directly, not through setPresetID, which would apply the preset itself
        // and, for id 0, do nothing because a new logic already has that id.
        logic.presetID = row.id;
        logic.applyPreset(catalogue());
        EXPECT_EQ(logic.effect_name, row.effectName);
        EXPECT_EQ(logic.effect, row.effect);
        EXPECT_EQ(logic.ai_model, row.model);
        EXPECT_EQ(logic.effect_prompt, row.effectPrompt);
        EXPECT_EQ(logic.textInput, row.text);
        EXPECT_EQ(logic.textFieldHeight, std::make_pair(3, 10));
        EXPECT_DOUBLE_EQ(logic.imageHeight, 200.0);
    }

    // With an empty catalogue there is no first record to fall back on, so id 3 finds nothing and
    // both the text and the effect name must stay as they were.
    CreateVideoViewLogic empty;
    empty.textInput = "kept";
    empty.presetID = 3;
    empty.applyPreset({});
    EXPECT_EQ(empty.textInput, "kept") << "an empty catalogue applies nothing";
    EXPECT_EQ(empty.effect_name, "None");
}

TEST(CreateVideoViewLogic, SelectPresetTakesTheTappedRecordUnlessANewIdAppliesTheFirstOfIt)
{
    const QList<VideoPresetType> presets = catalogue();
    // A new id: the catalogue's first record of that id wins.
    CreateVideoViewLogic logic;
    // The id goes from 0 to 3, and that change looks the id up in the catalogue. The lookup stops
    // at index 3, "Orbit", so its fields win over those of the tapped twin at index 4.
    logic.selectPreset(presets.at(4), presets);  // "Orbit Twin", id 3
    EXPECT_EQ(logic.presetID, 3);
    EXPECT_EQ(logic.effect_name, "Orbit");
    EXPECT_EQ(logic.textInput, "camera orbits ");
    // The same id again: only the tapped record's fields are taken.
    logic.textInput = "edited";
    // The id is already 3, so no lookup follows and the twin's own fields remain. The edited text
    // is still replaced, so tapping the selected preset again restores its prompt.
    logic.selectPreset(presets.at(4), presets);
    EXPECT_EQ(logic.presetID, 3);
    EXPECT_EQ(logic.effect_name, "Orbit Twin");
    EXPECT_EQ(logic.effect, "Twin");
    EXPECT_EQ(logic.textInput, "twin orbit ");

    // The return value says whether the id changed. Had the preset been applied again, the lookup
    // would have turned "Orbit Twin" back into "Orbit", which the next check would catch.
    EXPECT_FALSE(logic.setPresetID(3, presets)) << "no change, nothing applied";
    EXPECT_EQ(logic.effect_name, "Orbit Twin");
    EXPECT_TRUE(logic.setPresetID(0, presets));
    EXPECT_EQ(logic.textInput, "Static ");
}

TEST(CreateVideoViewLogic, AHandedOverPictureBecomesTheFirstFrameWithPresetZero)
{
    const QList<VideoPresetType> presets = catalogue();
    CreateVideoViewLogic logic;
    // Starting from a pika preset makes the switch to preset 0 visible in the name and the prompt;
    // a new logic would already have id 0 and show no change.
    logic.setPresetID(5, presets);
    logic.image2 = picture(Qt::blue);
    logic.takeTempImage(picture(Qt::green), presets);
    ASSERT_TRUE(logic.image);
    EXPECT_EQ(logic.image->pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(logic.presetID, 0);
    EXPECT_EQ(logic.effect_name, "None");
    EXPECT_EQ(logic.textInput, "Static ");
    EXPECT_TRUE(logic.image2) << "the last frame stays";

    // Already on preset 0: the picture changes, the prompt does not.
    logic.textInput = "my words";
    // An empty optional clears the first frame. The id is 0 before and after, so no preset is
    // applied and the user's own words survive.
    logic.takeTempImage(std::nullopt, presets);
    EXPECT_FALSE(logic.image);
    EXPECT_EQ(logic.textInput, "my words");
}

TEST(CreateVideoViewLogic, CreateStartsTheJobOfThePresetOrNothing)
{
    const QList<VideoPresetType> presets = catalogue();
    using Provider = CreateVideoViewLogic::JobRequest::Provider;
    // In the rows that start nothing, the provider, prompt, effect and sendsLast columns are only
    // fillers: the loop leaves such a row before comparing them.
    struct Row {
        const char* name;
        qint64 id;
        bool first, last;
        QString typed;  // empty: the applied preset's text stays
        bool starts;
        Provider provider;
        QString prompt, effect;
        bool sendsLast;
    } rows[] = {
        {"pixverse camera preset", 3, true, false, "", true, Provider::pixverse, "camera orbits ", "None", false},
        {"pixverse keeps a last frame from Transform", 3, true, true, "", true, Provider::pixverse, "camera orbits ",
         "None", true},
        {"Transform sends both frames and the effect None", 2, true, true, "", true, Provider::pixverse,
         "morph between ", "None", true},
        {"Transform with one frame", 2, true, false, "", true, Provider::pixverse, "morph between ", "None", false},
        {"pika puts the preset's prompt first", 5, true, false, "bigger", true, Provider::pika, "puffs up, bigger",
         "Inflate", false},
        {"pika with the applied text repeats the prompt", 5, true, true, "", true, Provider::pika,
         "puffs up, puffs up ", "Inflate", false},
        {"veo3 starts nothing", 7, true, false, "", false, Provider::pixverse, "", "", false},
        {"another model starts nothing", 9, true, false, "", false, Provider::pixverse, "", "", false},
        {"no first frame starts nothing", 3, false, true, "", false, Provider::pixverse, "", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CreateVideoViewLogic logic;
        // This fills the prompt because none of the rows uses id 0. A new logic already has that
        // id, so nothing would be applied and the text would stay empty instead of becoming
        // "Static ".
        logic.setPresetID(row.id, presets);
        if (!row.typed.isEmpty())
            logic.textInput = row.typed;
        if (row.first)
            logic.image = picture(Qt::red);
        if (row.last)
            logic.image2 = picture(Qt::blue);
        // Pixverse sends the text field alone, while pika puts the preset's prompt, a comma and a
        // blank before it. For preset 5, "puffs up" and the untouched field "puffs up " give
        // "puffs up, puffs up ", and the typed "bigger" gives "puffs up, bigger".
        const auto request = logic.jobRequest();
        // A wrong answer here ends the whole test and not just this row, since the lines below
        // read through the optional.
        ASSERT_EQ(request.has_value(), row.starts);
        if (!request)
            continue;
        EXPECT_EQ(request->provider, row.provider);
        EXPECT_EQ(request->prompt, row.prompt);
        EXPECT_EQ(request->effect, row.effect);
        EXPECT_EQ(request->lastFrame.has_value(), row.sendsLast);
        EXPECT_EQ(request->image.pixelColor(0, 0), QColor(Qt::red));
        // The length is compared for pixverse jobs only; the table makes no claim about it for
        // pika.
        if (row.provider == Provider::pixverse) {
            EXPECT_EQ(request->duration, 5);
        }
    }
}

TEST(CreateVideoViewLogic, PromptEditsAndCameraPhrases)
{
    CreateVideoViewLogic logic;
    // The comma and blank are put before the phrase without looking at the text, so the result
    // starts with ", " when the prompt was empty.
    logic.appendCameraMovement("slow pan");
    EXPECT_EQ(logic.textInput, ", slow pan") << "also after an empty prompt";
    logic.appendCameraMovement("tilt up");
    EXPECT_EQ(logic.textInput, ", slow pan, tilt up");
    logic.clearPrompt();
    EXPECT_TRUE(logic.textInput.isEmpty());

    auto detail = [](qint64 id, qint64 category, const QString& text) {
        PromptDetail d;
        d.detailID = id;
        d.categoryID = category;
        d.detail = text;
        return d;
    };
    // Only category 1 counts as camera movement, which drops ids 0 and 3. The rest are split by
    // whether the id is even or odd and keep their given order, so 4 comes before 2 instead of
    // being sorted.
    const auto [even, odd] = CreateVideoViewLogic::cameraMovementRows(
        {detail(0, 0, "image idea"), detail(4, 1, "four"), detail(1, 1, "one"), detail(2, 1, "two"),
         detail(3, 0, "image three"), detail(7, 1, "seven")});
    EXPECT_EQ(even, QStringList({"four", "two"}));
    EXPECT_EQ(odd, QStringList({"one", "seven"}));

    // The number of lines is held within textFieldHeight, here still the initial 3 to 10: no text
    // shows 3 lines, 7 lines show 7, and 25 lines show 10.
    struct Lines {
        int text, shown;
    } lines[] = {{0, 3}, {1, 3}, {3, 3}, {7, 7}, {10, 10}, {25, 10}};
    for (const Lines& l : lines)
        EXPECT_EQ(logic.shownLines(l.text), l.shown) << l.text;
}

TEST(CreateVideoViewLogic, PresetRowLeavesOutPresetOne)
{
    QList<VideoPresetType> presets = catalogue();
    // A second record with id 1 proves that the row drops every match and not just the first: 9
    // records become 7. Both records with id 3 stay, or the size would be smaller still.
    presets.append(preset(1, "Second one", "None", "pixverse", ""));
    const QList<VideoPresetType> row = CreateVideoViewLogic::presetRow(presets);
    ASSERT_EQ(row.size(), presets.size() - 2);
    for (const VideoPresetType& p : row)
        EXPECT_NE(p.presetID, 1);
    EXPECT_EQ(row.first().name, "None");
    EXPECT_EQ(row.at(1).name, "Transform");
    EXPECT_TRUE(CreateVideoViewLogic::presetRow({}).isEmpty());
}

TEST(CreateVideoViewLogic, FramesAndCreateFollowPresetModelAndJob)
{
    const QList<VideoPresetType> presets = catalogue();
    // The opacity and framesEnabled columns follow the model alone, while createEnabled also needs
    // a picture, except for veo3, and no running job. The logic keeps no job flag of its own, so
    // loading is handed to createEnabled on each call.
    struct Row {
        const char* name;
        qint64 id;
        bool image, loading;
        QStringList titles;
        double opacity;
        bool framesEnabled, createEnabled;
    } rows[] = {
        {"one frame, no picture", 0, false, false, {"Import an image"}, 1.0, true, false},
        {"one frame with a picture", 3, true, false, {"Import an image"}, 1.0, true, true},
        {"a job runs", 3, true, true, {"Import an image"}, 1.0, true, false},
        {"Transform", 2, true, false, {"First Frame", "Last Frame"}, 1.0, true, true},
        {"veo3 without a picture", 7, false, false, {"Import an image"}, 0.3, false, true},
        {"veo3 while a job runs", 7, false, true, {"Import an image"}, 0.3, false, false},
        {"pika without a picture", 5, false, false, {"Import an image"}, 1.0, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CreateVideoViewLogic logic;
        logic.setPresetID(row.id, presets);
        if (row.image)
            logic.image = picture(Qt::red);
        EXPECT_EQ(logic.frameTitles(), row.titles);
        EXPECT_DOUBLE_EQ(logic.frameOpacity(), row.opacity);
        EXPECT_EQ(logic.framesEnabled(), row.framesEnabled);
        EXPECT_EQ(logic.createEnabled(row.loading), row.createEnabled);
    }
}

TEST(CreateVideoViewLogic, SectionsFollowTheJobModelFlags)
{
    using State = CreateVideoViewLogic::State;
    // A running job wins over an old video, so {true, false, true} is running. The frames depend
    // on complete alone and the result on complete and video together, which is why complete
    // without a video shows neither.
    struct Row {
        bool loading, complete, video;
        State state;
        bool frames, result;
    } rows[] = {
        {false, false, false, State::ready, true, false},
        {true, false, false, State::running, true, false},
        {true, false, true, State::running, true, false},
        {false, true, true, State::finished, false, true},
        {false, false, true, State::ready, true, false},
        // Complete without a video: neither the frames nor a result.
        {false, true, false, State::ready, false, false},
    };
    for (const Row& row : rows) {
        // The message prints the three flags as words run together, so a failure in the finished
        // row is traced as "falsetruetrue".
        SCOPED_TRACE(testing::Message() << row.loading << row.complete << row.video);
        EXPECT_EQ(CreateVideoViewLogic::state(row.loading, row.complete, row.video), row.state);
        EXPECT_EQ(CreateVideoViewLogic::showsFrames(row.complete), row.frames);
        EXPECT_EQ(CreateVideoViewLogic::showsResult(row.complete, row.video), row.result);
    }
}

TEST(CreateVideoViewLogic, CentredScrollValueStaysInRange)
{
    // The wanted value is left plus half the width minus half the viewport, kept between 0 and
    // content minus viewport. For the third row that is 1900 + 50 - 200 = 1750, cut to 1600. In
    // the last row the upper limit is itself negative, 300 - 400, so 0 has to win.
    struct Row {
        int left, width, viewport, content, value;
    } rows[] = {
        {500, 100, 400, 2000, 350},   // centre 550 minus half the viewport
        {0, 100, 400, 2000, 0},       // would be negative
        {1900, 100, 400, 2000, 1600}, // past the end
        {100, 100, 400, 300, 0},      // content narrower than the viewport
    };
    for (const Row& r : rows)
        EXPECT_EQ(CreateVideoViewLogic::centredScrollValue(r.left, r.width, r.viewport, r.content), r.value)
            << r.left;
}

} // namespace

namespace {

TEST(CreateVideoViewFrameLook, BlurSpreadsAPointAndKeepsItsWeight)
{
    // One opaque pixel in the middle of a transparent picture carries a total alpha of 255. It has
    // 7 pixels on each side, which leaves the blur room to spread without losing much weight over
    // the edge.
    QImage dot(15, 15, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    dot.setPixelColor(7, 7, QColor(255, 255, 255, 255));
    struct Row {
        double radius;
        bool spreads;
    } rows[] = {{0, false}, {3, true}, {6, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.radius);
        const QImage out = CreateVideoViewFrameLook::blurred(dot, row.radius);
        ASSERT_EQ(out.size(), dot.size());
        // The alpha of all pixels is added up, because a blur should move weight around and not
        // create or lose it. Rounding in many faint pixels adds up, so a difference of 15 percent,
        // about 38, is allowed.
        double alpha = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QColor c = out.pixelColor(x, y);
                alpha += c.alpha();
                EXPECT_LE(c.red(), 255);
            }
        // The weight stays (within rounding), the peak drops when it spreads.
        EXPECT_NEAR(alpha, 255, 255 * 0.15);
        if (row.spreads) {
            EXPECT_LT(out.pixelColor(7, 7).alpha(), 128);
            EXPECT_GT(out.pixelColor(8, 7).alpha(), 0);
            EXPECT_EQ(out.pixelColor(8, 7).alpha(), out.pixelColor(6, 7).alpha()) << "symmetric";
            EXPECT_EQ(out.pixelColor(7, 8).alpha(), out.pixelColor(8, 7).alpha());
        } else {
            // Radius 0 must give back the same pixels, so a frame without blur looks untouched.
            EXPECT_EQ(out, dot);
        }
    }
    // A uniform picture stays uniform inside (only its border fades).
    QImage flat(20, 20, QImage::Format_ARGB32_Premultiplied);
    // Pixel (10, 10) is far enough from the border for a blur of radius 3 to mix only equal
    // colours there. At the corner the transparent surroundings are mixed in, which lowers the
    // alpha below 255.
    flat.fill(QColor(40, 120, 200));
    const QImage soft = CreateVideoViewFrameLook::blurred(flat, 3);
    EXPECT_EQ(soft.pixelColor(10, 10), QColor(40, 120, 200));
    EXPECT_LT(soft.pixelColor(0, 0).alpha(), 255);
}

} // namespace
