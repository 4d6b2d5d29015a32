// Stored prompt values of a type this version cannot read are kept under a
// backup key instead of being written over by the next idea or prompt.
#include "ai/image/KestruneUser.h"

#include "platform/defaults/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using platform::PlistArray;
using platform::PlistValue;

namespace {

class KestruneUserKeepTest : public testing_support::ServicesTest {
protected:
    void SetUp() override { KestruneUser::resetShared(); }
    void TearDown() override { KestruneUser::resetShared(); }
    platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

    // The values stored under backup keys of `key`.
    QList<PlistValue> keptValues(const QString& key)
    {
        QList<PlistValue> kept;
        for (const QString& k : defaults().keys())
            if (k.startsWith(key + QStringLiteral(".unreadable.")))
                kept.append(defaults().object(k));
        return kept;
    }
};

} // namespace

TEST_F(KestruneUserKeepTest, UnreadableValuesSurviveTheNextSave)
{
    const PlistValue ideas(PlistArray{PlistValue("misty harbour"), PlistValue(5)});
    const PlistValue history(PlistArray{PlistValue("old prompt")});
    const PlistValue last(42);
    ASSERT_TRUE(defaults().set("prompt_ideas", ideas));
    ASSERT_TRUE(defaults().set("prompt_history", history));
    ASSERT_TRUE(defaults().set("last_prompt", last));

    KestruneUser& user = KestruneUser::shared();
    user.load();
    EXPECT_TRUE(user.ideas.isEmpty());
    EXPECT_TRUE(user.promptHistory.isEmpty());
    user.addIdea("new idea");
    user.savePrompt("new prompt", false);

    EXPECT_EQ(defaults().stringListIfPresent("prompt_ideas"), QStringList{"new idea"});
    EXPECT_EQ(keptValues("prompt_ideas"), QList<PlistValue>{ideas});
    EXPECT_EQ(keptValues("prompt_history"), QList<PlistValue>{history});
    EXPECT_EQ(keptValues("last_prompt"), QList<PlistValue>{last});

    // Readable values are not copied anywhere.
    KestruneUser::resetShared();
    KestruneUser::shared().load();
    EXPECT_EQ(keptValues("prompt_ideas").size(), 1);
    EXPECT_EQ(KestruneUser::shared().ideas, QStringList{"new idea"});
}

// An unreadable value is backed up once: launches that never write the key
// again (no new prompt, no new idea) make no further copies.
TEST_F(KestruneUserKeepTest, AnUnreadableValueIsBackedUpOnceAcrossLaunches)
{
    const PlistValue history(PlistArray{PlistValue(QString(2000, QLatin1Char('h')))});
    ASSERT_TRUE(defaults().set("prompt_history", history));
    for (int launch = 0; launch < 4; ++launch) {
        KestruneUser::resetShared();
        KestruneUser::shared().load();
    }
    EXPECT_EQ(keptValues("prompt_history"), QList<PlistValue>{history});
    EXPECT_FALSE(defaults().isPresent("prompt_history")) << "the original stays and is copied again next launch";
}
