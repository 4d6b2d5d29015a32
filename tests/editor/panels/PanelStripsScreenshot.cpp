// Shows the editor's picker cells as the strips use them (a tool strip with
// one active tool, a preset strip with one active preset, element tiles for
// a sky, an element and a video layer) and saves a screenshot of the window.
// Usage: panel_strips_screenshot <out.png> [alert|popover|bottom]
// (under Xvfb, or offscreen); the optional form shows an alert sheet over it.
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "editor/panels/CellImageView.h"
#include "editor/panels/ElementCell.h"
#include "editor/panels/FilterPickerCell.h"
#include "editor/panels/FilterToolType.h"
#include "editor/panels/ToolPickerCell.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/StringsTable.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

QLabel* caption(const QString& text, QWidget* parent, int y)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("color: rgba(255,255,255,0.5); font-size: 11px;");
    label->setGeometry(16, y, 600, 16);
    return label;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
        qputenv("VISTALOOM_RESOURCES", VISTALOOM_SCREENSHOT_RESOURCE_DIR);
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: panel_strips_screenshot <out.png> [alert|popover|bottom]\n");
        return 2;
    }
    const QString sheetForm = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Folders and settings in a throw-away root: the tool writes nothing of the user's.
    QTemporaryDir root;
    platform::Services::install(platform::Services::makeUnderRoot(root.path(), platform::makeEventLoopDispatch()));
    platform::ui::loadLocalizationTable(platform::Resources::shared());
    OELoadManager::shared().loadData();
    auto& resources = platform::Resources::shared();

    QWidget window;
    window.setWindowTitle("Panel strips");
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x1C, 0x1C, 0x1C));
    window.setPalette(palette);
    window.resize(900, 430);

    // Tool strip: the image adjustments, exposure active.
    caption("Image tools", &window, 10);
    const FilterToolType tools[] = {FilterToolType::exposure, FilterToolType::contrast, FilterToolType::saturation,
                                    FilterToolType::color,    FilterToolType::temperature, FilterToolType::tint,
                                    FilterToolType::gamma,    FilterToolType::vibrance, FilterToolType::filterIntensity,
                                    FilterToolType::filmGrain, FilterToolType::edgeGlare, FilterToolType::rgbSplit,
                                    FilterToolType::shadowBlur};
    int x = 16;
    for (const FilterToolType tool : tools) {
        auto* cell = new ToolPickerCell(QRect(x, 30, 64, 64), &window);
        cell->configure(tool);
        cell->setActive(tool == FilterToolType::exposure);
        x += 66;
    }

    // Preset strip: the first presets, the second one active and selected.
    caption("Presets", &window, 110);
    const QImage thumb = resources.image("filterIcon.jpg");
    x = 16;
    int index = 0;
    for (const auto& preset : OELoadManager::shared().presetTypes) {
        if (index == 8)
            break;
        auto* cell = new FilterPickerCell(QRect(x, 130, 80, 90), &window);
        cell->presetID = preset->presetID;
        cell->thumbnailImageView->setImage(thumb);
        cell->titleLabel->setText(preset->name.value_or(QString()).toUpper());
        cell->layoutContent();
        cell->setActive(index == 1);
        cell->setSelected(index == 1);
        x += 86;
        ++index;
    }

    // Element tiles: a sky, an element and a sky that plays as video.
    caption("Element tiles", &window, 240);
    std::shared_ptr<OEElementType> sky, element;
    for (const auto& type : OELoadManager::shared().elementTypes) {
        if (!sky && type->skyLayer)
            sky = type;
        if (!element && type->groupType == QString("ELEMENTS"))
            element = type;
    }
    x = 16;
    const auto tile = [&](const std::shared_ptr<OEElementType>& type, bool video) {
        auto* cell = new ElementCell(QRect(x, 262, 120, 80), &window);
        if (type) {
            cell->elementID = type->elementID;
            cell->thumbnailImageView->setImage(resources.image(type->iconPath.value_or(QString())));
            cell->layoutContent(*type, 112, 72);
        }
        cell->videoIconView->setVisible(video);
        x += 128;
    };
    tile(sky, false);
    tile(element, false);
    tile(sky, true);
    // A fresh tile as its owner first shows it: the placeholder.
    auto* fresh = new ElementCell(QRect(x, 262, 120, 80), &window);
    Q_UNUSED(fresh);

    window.show();
    if (!sheetForm.isEmpty()) {
        using platform::ui::ActionSheet;
        const bool alert = sheetForm == "alert";
        platform::ui::setIdiomOverride(sheetForm == "bottom" ? platform::ui::DeviceIdiom::phone
                                                             : platform::ui::DeviceIdiom::pad);
        auto* sheet = new ActionSheet(alert ? std::optional<QString>("Import Layer") : std::nullopt,
                                      alert ? std::optional<QString>("Add a picture as a new layer") : std::nullopt,
                                      alert ? ActionSheet::Style::alert : ActionSheet::Style::actionSheet);
        for (const char* title : {"Photos", "Files", "Paste"})
            sheet->addAction(title);
        sheet->addAction("Cancel", ActionSheet::ActionStyle::cancel);
        sheet->setTint(Qt::white);
        sheet->present(&window, fresh);
    }
    QTimer::singleShot(400, &app, [&] {
        QPixmap shot;
        if (QScreen* screen = window.screen(); screen && QGuiApplication::platformName() == "xcb")
            shot = screen->grabWindow(window.winId());
        if (shot.isNull())
            shot = window.grab();
        const bool ok = shot.save(out);
        std::fprintf(stderr, "%s %s (%s)\n", ok ? "saved" : "could not save", qPrintable(out),
                     qPrintable(QGuiApplication::platformName()));
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
