// Includes run one way: a file in src/<folder>/ includes headers of its own
// top folder and of folders lower in the layer order, never of a higher one.
// The check reads every header and source file under src/ and names each
// include that climbs; a second case feeds the same scanner a few lines to
// show what it catches and what it lets through.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The layers of src/, lowest first, as the build chains their libraries
// (VL_LAYER_ORDER in cmake/VistaloomLayers.cmake, the one place it is written).
const QStringList kLayerOrder = QStringLiteral(VISTALOOM_LAYER_ORDER).split(QLatin1Char(','));

// The rank of a top folder, or none for a folder outside the order (and for
// main.cpp, which sits above every layer).
std::optional<int> layerRank(const QString& folder)
{
    const int index = kLayerOrder.indexOf(folder);
    if (index < 0)
        return std::nullopt;
    return index;
}

struct UpwardInclude {
    int line = 0;
    QString header;
};

// The includes in `text` (the contents of a file in the top folder
// `folder`) that name a header of a higher layer. Only quoted includes of
// the form "<folder>/..." are project headers; system includes and quoted
// includes of folders outside the order are not checked.
std::vector<UpwardInclude> upwardIncludes(const QString& folder, const QString& text)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^/"]+)/[^"]*")"));
    std::vector<UpwardInclude> found;
    const std::optional<int> own = layerRank(folder);
    if (!own)
        return found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = include.match(lines[i]);
        if (!match.hasMatch())
            continue;
        const std::optional<int> target = layerRank(match.captured(1));
        if (target && *target > *own) {
            const QString quoted = lines[i].section(QLatin1Char('"'), 1, 1);
            found.push_back({i + 1, quoted});
        }
    }
    return found;
}

TEST(LayerOrder, NoFileUnderSrcIncludesAHigherLayer)
{
    const QString root = QStringLiteral(VISTALOOM_SOURCE_DIR "/src");
    QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int scanned = 0;
    QStringList failures;
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = path.mid(root.size() + 1);
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++scanned;
        for (const UpwardInclude& up : upwardIncludes(folder, QString::fromUtf8(file.readAll())))
            failures << QStringLiteral("src/%1:%2 includes %3").arg(relative).arg(up.line).arg(up.header);
    }
    // The walk found the tree: an empty or wrong root would pass vacuously.
    EXPECT_GT(scanned, 100);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// The order the build passes names every folder of src/ once, and nothing
// else: a folder left out would escape the include check.
TEST(LayerOrder, TheOrderNamesEveryFolderOfSrcOnce)
{
    QStringList folders = QDir(QStringLiteral(VISTALOOM_SOURCE_DIR "/src"))
                              .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList ordered = kLayerOrder;
    folders.sort();
    ordered.sort();
    EXPECT_FALSE(folders.isEmpty());
    EXPECT_EQ(ordered, folders);
    EXPECT_EQ(kLayerOrder.first(), QStringLiteral("platform"));
    EXPECT_EQ(kLayerOrder.last(), QStringLiteral("app"));
}

TEST(LayerOrder, ScannerFlagsOnlyIncludesThatClimb)
{
    struct Row {
        const char* name;
        const char* folder;
        const char* line;
        bool flagged;
    };
    const Row rows[] = {
        {"upward", "widgets", "#include \"editor/panels/Icon.h\"", true},
        {"upward with spaces", "ai", "  #  include \"app/KestruneManager.h\"", true},
        {"sideways", "editor", "#include \"editor/MainViewController.h\"", false},
        {"downward", "browse", "#include \"common/Coordinator.h\"", false},
        {"system", "platform", "#include <QWidget>", false},
        {"outside the order", "render", "#include \"support/TestEnvironment.h\"", false},
        {"commented out", "canvas", "// #include \"app/AppDelegate.h\"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = QStringLiteral("// first line\n") + QString::fromUtf8(row.line) + QStringLiteral("\n");
        const std::vector<UpwardInclude> found = upwardIncludes(QString::fromUtf8(row.folder), text);
        ASSERT_EQ(found.size(), row.flagged ? 1u : 0u);
        if (row.flagged) {
            EXPECT_EQ(found.front().line, 2);
            EXPECT_EQ(found.front().header, QString::fromUtf8(row.line).section(QLatin1Char('"'), 1, 1));
        }
    }
}

} // namespace
