// Renders the picture of every lens-blur type: the sample photograph
// ("defaultImage.jpg") through the render core with that row's settings
// applied as the lens-blur panel applies them, saved under the row's
// iconPath. The pictures are what the panel's type buttons show.
// Usage: vl_blur_previews <tables dir> <images dir> <stamp file>
//
// The blur table is read from <tables dir>; the sample photograph, the masks
// and the textures the chain loads come from <images dir>, where the other
// generators put them, and the pictures are written there too.
#include "catalogue/KestruneData.h"
#include "model/BlurTypeApplication.h"
#include "model/OEImage.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "render/kernels/KernelRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The pictures' size in pixels: rendered at twice this and scaled down, so
// the bokeh edges stay smooth at the size the buttons show.
constexpr int previewWidth = 360;
constexpr int previewHeight = 240;

// The sample cut to the previews' aspect ratio about its centre, at `scale`
// times the preview size.
QImage sampleAt(const QImage& sample, int scale)
{
    const QSize size(previewWidth * scale, previewHeight * scale);
    const QImage filled = sample.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return filled.copy((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2, size.width(),
                       size.height());
}

// The file a row's picture goes to: its iconPath as one plain name, ".png"
// added when it has no extension; empty when the name holds a path.
QString pictureName(const QString& iconPath)
{
    if (!platform::Resources::isPlainName(iconPath) || iconPath.isEmpty())
        return {};
    return QFileInfo(iconPath).suffix().isEmpty() ? iconPath + QStringLiteral(".png") : iconPath;
}

bool writePng(const QImage& picture, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: vl_blur_previews <tables dir> <images dir> <stamp file>\n");
        return 2;
    }
    const QString tablesDir = QString::fromLocal8Bit(argv[1]);
    const QString imagesDir = QString::fromLocal8Bit(argv[2]);

    // The render core finds its masks and textures through the services'
    // resources; nothing here touches the user's folders.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    auto folders = std::make_shared<platform::Folders>(platform::Folders::underRoot(home.path()));
    platform::Services::install(std::make_shared<platform::Services>(
        platform::makeEventLoopDispatch(), folders, std::make_shared<platform::Settings>(), imagesDir));

    platform::Resources tables(tablesDir);
    KestruneData rows(tables);
    rows.loadBlurTypes();
    if (rows.blurTypes.isEmpty()) {
        std::fprintf(stderr, "no blur types in %s\n", qPrintable(tablesDir));
        return 1;
    }
    // The core looks the type's mask up in the shared catalogue.
    KestruneData::shared().blurTypes = rows.blurTypes;

    const QImage sample = platform::Services::current().resources().image(QStringLiteral("defaultImage.jpg"));
    if (sample.isNull()) {
        std::fprintf(stderr, "the sample photograph defaultImage.jpg is missing from %s\n", qPrintable(imagesDir));
        return 1;
    }
    const QImage photo = sampleAt(sample, 2);

    KestruneCore core(KernelRegistry::shared());
    core.context = std::make_shared<RenderContext>();
    QStringList written;
    for (qsizetype n = 0; n < rows.blurTypes.size(); ++n) {
        const BlurType& type = rows.blurTypes.at(n);
        const QString name = pictureName(type.iconPath);
        if (name.isEmpty()) {
            std::fprintf(stderr, "blur type %lld: iconPath \"%s\" is not a plain file name\n", qlonglong(n),
                         qPrintable(type.iconPath));
            return 1;
        }
        if (written.contains(name))
            continue; // rows sharing a picture show the first row's
        auto image = std::make_shared<OEImage>(photo);
        core.setImage(image);
        applyBlurType(core, rows.blurTypes, n);
        const auto picture = core.renderImage(false, false);
        if (!picture) {
            std::fprintf(stderr, "blur type %lld did not render\n", qlonglong(n));
            return 1;
        }
        const QImage preview = picture->scaled(previewWidth, previewHeight, Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation);
        if (!writePng(preview.convertToFormat(QImage::Format_RGB32), QDir(imagesDir).filePath(name))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        written.append(name);
    }
    core.setImage(nullptr);

    QFile stamp(QString::fromLocal8Bit(argv[3]));
    if (!stamp.open(QIODevice::WriteOnly))
        return 1;
    stamp.write("rendered\n");
    return 0;
}
