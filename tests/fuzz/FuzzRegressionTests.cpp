// Runs the fuzz targets on their seeds and on every file kept under
// fuzz/regressions/<target>/ (inputs that once crashed or stalled a reader).
// A target checks its own promises and stops the process on a broken one,
// so a failing case here shows up as a crashed test named after the input.
#include "FuzzTargets.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <ostream>

#include <gtest/gtest.h>

namespace {

// Inputs whose reader is still being mended: their cases are registered under
// "DISABLED_AwaitingFix" (run them with --gtest_also_run_disabled_tests) until
// the fix is in; then the entry goes.
const QSet<QString> kAwaitingFix = {
};

struct Input {
    QString target;
    QString path;
};

void PrintTo(const Input& input, std::ostream* out)
{
    *out << input.target.toStdString() << '/' << QFileInfo(input.path).fileName().toStdString();
}

QString caseName(const Input& input)
{
    QString name = input.target + QStringLiteral("__") + QFileInfo(input.path).fileName();
    for (QChar& c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return name;
}

bool awaitingFix(const Input& input)
{
    return kAwaitingFix.contains(input.target + QLatin1Char('/') + QFileInfo(input.path).fileName());
}

std::vector<Input> regressionInputs(bool awaiting)
{
    std::vector<Input> inputs;
    const QDir root(QStringLiteral(VISTALOOM_FUZZ_REGRESSIONS));
    for (const QString& target : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(root.filePath(target));
        for (const QString& file : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            const Input input{target, folder.filePath(file)};
            if (awaitingFix(input) == awaiting)
                inputs.push_back(input);
        }
    }
    return inputs;
}

class FuzzRegression : public testing_support::ServicesTest, public ::testing::WithParamInterface<Input> {};

TEST_P(FuzzRegression, InputIsReadWithoutAFinding)
{
    const Input& input = GetParam();
    const fuzz::Target* target = fuzz::findTarget(input.target);
    ASSERT_NE(target, nullptr) << "fuzz/regressions/" << input.target.toStdString() << " names no target";
    QFile file(input.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << input.path.toStdString();
    // An allocation of exactly the input's size, as the fuzzer hands it over,
    // so that a read past its end lands in AddressSanitizer's red zone.
    const QByteArray read = file.readAll();
    target->run(QByteArray(read.constData(), read.size()));
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);
std::string inputName(const ::testing::TestParamInfo<Input>& info)
{
    return caseName(info.param).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, ::testing::ValuesIn(regressionInputs(false)), inputName);
INSTANTIATE_TEST_SUITE_P(DISABLED_AwaitingFix, FuzzRegression, ::testing::ValuesIn(regressionInputs(true)), inputName);

class FuzzSeeds : public testing_support::ServicesTest, public ::testing::WithParamInterface<QString> {};

// Every seed goes through its target; the seeds exercise the readers' accepting
// paths (and each writer's output is read back by its own reader).
TEST_P(FuzzSeeds, SeedsAreReadWithoutAFinding)
{
    const fuzz::Target* target = fuzz::findTarget(GetParam());
    ASSERT_NE(target, nullptr);
    const QList<QByteArray> seeds = target->seeds();
    if (GetParam() == QLatin1String("heif_depth") && seeds.isEmpty())
        GTEST_SKIP() << "libheif has no encoder here to make HEIF seeds";
    ASSERT_FALSE(seeds.isEmpty());
    for (const QByteArray& seed : seeds) {
        ASSERT_FALSE(seed.isEmpty());
        target->run(seed);
    }
}

std::vector<QString> targetNames()
{
    std::vector<QString> names;
    for (const fuzz::Target& target : fuzz::targets())
        names.push_back(QString::fromLatin1(target.name));
    return names;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzSeeds, ::testing::ValuesIn(targetNames()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

// Each regression folder belongs to a target, so no input is silently skipped.
TEST(FuzzRegressionFolders, EveryFolderNamesATarget)
{
    const QDir root(QStringLiteral(VISTALOOM_FUZZ_REGRESSIONS));
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_NE(fuzz::findTarget(folder), nullptr) << folder.toStdString();
}

} // namespace
