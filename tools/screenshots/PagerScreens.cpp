// Screens of the PROJECTS tab's busy tile and of the project detail pager.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "ai/video/ModelManager.h"
#include "browse/home/ProjectDetailView2.h"
#include "browse/home/ProjectsViewHost.h"
#include "model/OEImageProperties.h"
#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "platform/resources/Resources.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLMetadata.h"

#include <QFile>
#include <QVBoxLayout>

namespace screenshots {

namespace {

// Writes one project whose image properties carry `prompt`; answers its URL.
QString writeProject(int seed, const QSize& shape, const QString& prompt, const QString& videoFilename, int hoursAgo)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    const QImage photo = scenePicture(shape.width(), shape.height(), seed);
    auto data = std::make_shared<PDLData>(photo);
    OEImageProperties properties;
    properties.prompt = prompt;
    data->ipData = properties.toBinaryPlist();
    auto metadata = std::make_shared<PDLMetadata>(
        photo.scaled(300, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation), prompt, videoFilename);
    const qsizetype before = library.objects.size();
    if (!library.createNewObjectWithData(data, metadata) || library.objects.size() == before)
        return {};
    const QDateTime newest(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    library.objects.last()->version = PDLFileVersion{newest.addSecs(-3600LL * hoursAgo)};
    return library.objects.last()->fileURL;
}

// The pager over a list of three projects, opened on the middle one: a
// video project (its clip is the sample sky video) or an image project.
class PagerScreen : public QWidget {
public:
    explicit PagerScreen(const QString& selectedURL)
    {
        setAutoFillBackground(true);
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        store.refreshDocuments();
        store.setSelectedDocument(store.documentWithFileURL(selectedURL));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ProjectDetailView2(nullptr, nullptr, nullptr, nullptr, [](bool) {}, store, this));
    }
    DocumentStore store;
};

std::unique_ptr<QWidget> pagerScreen(bool video)
{
    const QString clip = QStringLiteral("sky-clip.mp4");
    if (video) {
        // The media backend the program itself chooses at start-up.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        const QString sample = platform::Resources::shared().path(QStringLiteral("sky_drifting_clouds"), QStringLiteral("mp4"));
        const QString documents = platform::Services::current().folders().documents();
        if (sample.isEmpty() || !QFile::copy(sample, documents + QLatin1Char('/') + clip))
            return nullptr;
    }
    writeProject(1, QSize(1200, 800), QStringLiteral("a harbour town at dawn, fishing boats, soft mist"), {}, 0);
    const QString shown = writeProject(
        2, QSize(1600, 900),
        QStringLiteral("clouds drifting over a mountain lake at golden hour, long shadows across the water, "
                       "a lone cabin on the far shore"),
        video ? clip : QString(), 1);
    writeProject(3, QSize(800, 1200), QStringLiteral("a lighthouse on a rock in a storm"), {}, 2);
    if (shown.isEmpty())
        return nullptr;
    return std::make_unique<PagerScreen>(shown);
}

} // namespace

void registerPagerScreens(ScreenRegistry& registry)
{
    // The tab's host over five projects in the wider grid while a video job
    // runs: the busy tile above the grid, its blur part-way through a swing.
    registry.registerScreen(QStringLiteral("projects-busy"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        if (writeProjects(5) != 5)
            return nullptr;
        ModelManager& model = ModelManager::shared();
        model.setThumbnail(scenePicture(400, 300, 7));
        model.setIsLoading(true);
        auto host = std::make_unique<ProjectsViewHost>();
        // The job model outlives the screen; the next screen starts idle.
        QObject::connect(host.get(), &QObject::destroyed, [] {
            ModelManager::shared().setIsLoading(false);
            ModelManager::shared().setThumbnail(std::nullopt);
        });
        return host;
    });
    registry.registerScreen(QStringLiteral("project-pager-image"),
                            [](ScreenContext&) { return pagerScreen(false); });
    registry.registerScreen(QStringLiteral("project-pager-video"),
                            [](ScreenContext&) { return pagerScreen(true); });
}

} // namespace screenshots
