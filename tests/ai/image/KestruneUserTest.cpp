/*
 * Checks that prompts and ideas are kept both in the shared user object and in the defaults store
 * behind it. The tests call the object directly, then read its public fields or the stored keys. A
 * restart is imitated by resetting the shared object and calling load on the new one, while the
 * store keeps what was written before.
 */
#include "ai/image/KestruneUser.h"
#include "platform/defaults/UserDefaults.h"
#include "support/TestEnvironment.h"

class KestruneUserTest : public testing_support::ServicesTest {
protected:
    void SetUp() override { KestruneUser::resetShared(); }
    void TearDown() override { KestruneUser::resetShared(); }
    platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }
};

TEST_F(KestruneUserTest, DuplicateOfLastPromptIgnoringCaseIsNotSavedUnlessForced)
{
    KestruneUser& user = KestruneUser::shared();
    user.savePrompt("cat", false);
    user.savePrompt("Cat", false);
    EXPECT_EQ(user.promptHistory, "cat\n\n");
    user.savePrompt("Cat", true);
    // A forced save puts "Cat" and its blank line in front and leaves the older "cat" entry in
    // place.
    EXPECT_EQ(user.promptHistory, "Cat\n\ncat\n\n");
    EXPECT_EQ(defaults().stringValue("last_prompt"), "Cat");
}

TEST_F(KestruneUserTest, NewestPromptComesFirstAndSurvivesARestart)
{
    KestruneUser& user = KestruneUser::shared();
    user.savePrompt("a", false);
    user.savePrompt("b", false);
    EXPECT_EQ(user.promptHistory, "b\n\na\n\n");
    EXPECT_EQ(user.lastPrompt, "b");
    user.addIdea("misty harbour");

    KestruneUser::resetShared();
    KestruneUser& again = KestruneUser::shared();
    // No separate save call comes before the reset, so savePrompt and addIdea must each have
    // written to the store themselves.
    again.load();
    EXPECT_EQ(again.promptHistory, "b\n\na\n\n");
    EXPECT_EQ(again.lastPrompt, "b");
    EXPECT_EQ(again.ideas, QStringList{"misty harbour"});
}

TEST_F(KestruneUserTest, LoadCutsALongHistoryToItsNewestCharactersOnce)
{
    defaults().setString("prompt_history", QString(60000, 'x'));
    KestruneUser& user = KestruneUser::shared();
    user.load();
    EXPECT_EQ(user.promptHistory.size(), 50000);
    EXPECT_EQ(defaults().stringValue("prompt_history").size(), 60000) << "the store is not rewritten by load";

    // If the second load read the store again, the history would shrink to the 7 characters of
    // "changed".
    defaults().setString("prompt_history", "changed");
    user.load();
    EXPECT_EQ(user.promptHistory.size(), 50000) << "a second load changes nothing";
}

TEST_F(KestruneUserTest, WronglyTypedStoredValuesReadAsEmpty)
{
    // Neither value may be converted to fit: the history must not become "5", nor the ideas a list
    // of one text.
    defaults().setInteger("prompt_history", 5);
    defaults().setString("prompt_ideas", "not a list");
    KestruneUser& user = KestruneUser::shared();
    user.load();
    EXPECT_TRUE(user.promptHistory.isEmpty());
    EXPECT_TRUE(user.ideas.isEmpty());
}

TEST_F(KestruneUserTest, RemoveIdeaTakesOnlyTheFirstEqualOne)
{
    KestruneUser& user = KestruneUser::shared();
    user.addIdea("dawn");
    user.addIdea("dusk");
    user.addIdea("dawn");
    EXPECT_FALSE(user.removeIdea("Dawn"));
    EXPECT_TRUE(user.removeIdea("dawn"));
    // Removing the last match instead would leave dawn before dusk, so the order shows which of
    // the two went.
    EXPECT_EQ(user.ideas, (QStringList{"dusk", "dawn"}));
    EXPECT_EQ(defaults().stringListIfPresent("prompt_ideas").value_or(QStringList()), (QStringList{"dusk", "dawn"}));
}

TEST(ImageModelTest, RawValuesAndAspectTexts)
{
    EXPECT_EQ(imageModelFromRawValue(5), IMAGE_MODELS::flux);
    EXPECT_FALSE(imageModelFromRawValue(7).has_value());
    EXPECT_FALSE(imageModelFromRawValue(-1).has_value());
    const QStringList texts = {"16:9", "9:16", "1:1", "4:3", "3:4"};
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(aspectRatioText(i), texts[i]);
    // An index beyond the five texts falls back to the first one.
    EXPECT_EQ(aspectRatioText(9), "16:9");
}
