// The pure tables of the image requests: prompt composition, aspect to size
// or ratio per model, the Leonardo model name and style record, and what AI
// Magic sends for a given text.
#include "ai/image/KestruneUser.h"
#include "ai/image/requests/PromptComposition.h"
#include "ai/image/requests/PromptMagic.h"
#include "catalogue/KestruneData.h"
#include "catalogue/StyleType.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// Checks text and lookup functions by comparing their results with literal expected values. Most
// tests loop over a local table of rows and use non-fatal expectations labelled with the row's
// name or aspect, so one wrong row does not hide the others. The style lookup is the exception: it
// reads the shared catalogue, so its fixture resets that state around the test. Fallbacks for
// unknown input are pinned alongside the ordinary cases.
TEST(PromptTablesTest, ComposedAndSentText)
{
    struct Row {
        const char* name;
        QString typed;
        QString keys;
        QString composed;
        QString sent;
    };
    const QList<Row> rows = {
        {"plain", "a red fox", "", "a red fox", "a red fox"},
        {"keys", "a red fox", "oil, canvas", "a red fox :: oil, canvas", "a red fox :: oil, canvas"},
        // The comment is blanked in the typed text only: the keys survive it.
        {"comment and keys", "a red fox // in snow", "oil", "a red fox // in snow :: oil",
         "a red fox " + QString(10, ' ') + " :: oil"},
        {"block comment", "a /* big */ fox", "", "a /* big */ fox", "a " + QString(9, ' ') + " fox"},
        {"web address", "like https://example.com/fox", "oil", "like https://example.com/fox :: oil",
         "like https://example.com/fox :: oil"},
        {"empty keys add no separator", "fox //", "", "fox //", "fox   "},
    };
    for (const Row& row : rows) {
        const ComposedPrompt p = composePrompt(row.typed, row.keys);
        EXPECT_EQ(p.composed, row.composed) << row.name;
        EXPECT_EQ(p.sent, row.sent) << row.name;
    }
}

TEST(PromptTablesTest, AspectToSizeOrRatioPerModel)
{
    struct Row {
        int aspect;
        const char* ratio;  // Flux, Luma, Imagen
        const char* dalle;
        QSize leonardo;
    };
    // Aspects 7 and -1 lie outside the table and must give the same results as aspect 0. For
    // Leonardo, 4:3 and 3:4 share the sizes of 16:9 and 9:16.
    const QList<Row> rows = {
        {0, "16:9", "1792x1024", {1360, 768}}, {1, "9:16", "1024x1792", {768, 1360}},
        {2, "1:1", "1024x1024", {1280, 1280}}, {3, "4:3", "1024x768", {1360, 768}},
        {4, "3:4", "768x1024", {768, 1360}},   {7, "16:9", "1792x1024", {1360, 768}},
        {-1, "16:9", "1792x1024", {1360, 768}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(aspectRatioText(row.aspect), row.ratio) << row.aspect;
        EXPECT_EQ(dalleImageSize(row.aspect), row.dalle) << row.aspect;
        EXPECT_EQ(leonardoImageSize(row.aspect), row.leonardo) << row.aspect;
    }
}

TEST(PromptTablesTest, LeonardoModelNames)
{
    EXPECT_EQ(leonardoModelName(IMAGE_MODELS::leonardo), "best");
    EXPECT_EQ(leonardoModelName(IMAGE_MODELS::leonardo_fast), "fast");
    EXPECT_EQ(leonardoModelName(IMAGE_MODELS::leonardo_anime), "anime");
    // A model that is not one of the Leonardo variants falls back to "best".
    EXPECT_EQ(leonardoModelName(IMAGE_MODELS::luma), "best");
}

class LeonardoStyleTest : public testing_support::ServicesTest {
protected:
    void SetUp() override { KestruneData::resetShared(); }
    // The test rewrites the shared style list, so it is reset here too, or later tests in the same
    // process would see the two made-up records.
    void TearDown() override { KestruneData::resetShared(); }
};

TEST_F(LeonardoStyleTest, MatchingRecordElseTheFirstElseNone)
{
    // A reference, not a copy: the edits below must reach the list that leonardoStyle searches.
    QList<StyleType>& styles = KestruneData::shared().styleTypes;
    styles.clear();
    EXPECT_EQ(leonardoStyle(3), nullptr);
    StyleType first;
    first.styleID = 1;
    first.elementID = "el-first";
    StyleType third;
    third.styleID = 3;
    third.elementID = "el-third";
    styles = {first, third};
    // Fatal on null, because the next line dereferences the result.
    ASSERT_NE(leonardoStyle(3), nullptr);
    EXPECT_EQ(leonardoStyle(3)->elementID, "el-third");
    // No record has ID 42, so the first in the list is returned.
    ASSERT_NE(leonardoStyle(42), nullptr);
    EXPECT_EQ(leonardoStyle(42)->elementID, "el-first");
}

TEST(PromptTablesTest, PromptMagicIdea)
{
    const QString placeholder = "What do you want to create?";
    const QString fox = QString::fromUtf8("🦊");  // two UTF-16 units, one character
    struct Row {
        const char* name;
        QString text;
        // nullopt means there is nothing to send, which differs from sending an empty string.
        std::optional<QString> sent;
    };
    // Limits count characters, not UTF-16 units: two foxes are four units yet still under the
    // minimum of three. Text of 500 characters passes whole, but 501 is cut to 499, not 500. In
    // the last row, one fox and 500 z's make 501 characters, so the fox and 498 z's remain.
    const QList<Row> rows = {
        {"empty", "", std::nullopt},
        {"two characters", "ab", std::nullopt},
        {"two characters of four units", fox + fox, std::nullopt},
        {"placeholder", placeholder, std::nullopt},
        {"three characters", "abc", QString("abc")},
        {"500 kept", QString(500, 'x'), QString(500, 'x')},
        {"501 cut to 499", QString(501, 'y'), QString(499, 'y')},
        {"501 characters with a wide one", fox + QString(500, 'z'), fox + QString(498, 'z')},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PromptMagic::ideaToSend(row.text, placeholder), row.sent) << row.name;
}
