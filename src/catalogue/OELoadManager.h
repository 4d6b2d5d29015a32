// The shared catalogue of presets, element types and control help, read from
// three tab-separated resource tables with a plain reader (tab only, no
// quoting), and the lookups the editor, canvas and render core make on them.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace platform {
class Resources;
}
class OEPreset;
class OEElementType;
class ControlType;

class OELoadManager {
public:
    // The one instance, made on first use over the current services' resources.
    static OELoadManager& shared();
    // Drops the shared instance (tests, between service sets).
    static void resetShared();

    explicit OELoadManager(platform::Resources& resources);
    ~OELoadManager();

    QList<std::shared_ptr<OEPreset>> presetTypes;
    QList<std::shared_ptr<OEElementType>> elementTypes;
    QList<std::shared_ptr<ControlType>> controlTypes;

    // Rebuilds the three lists from their tables.
    void loadData();
    void loadPresetTypes();
    void loadElementTypes();
    void loadControlTypes();

    using Row = QHash<QString, QString>;
    // Rows of a table given by resource name (with its extension).
    QList<Row> loadTypeList(const QString& name) const;
    // As above; without `inBundle` the name is a file path.
    QList<Row> loadTypeList(const QString& name, bool inBundle) const;
    // The rows of a table text (the parsing half of loadTypeList, kept apart
    // so that a text can be read without a file). `source` names it in logs.
    static QList<Row> parseTypeList(const QString& text, const QString& source);

    std::shared_ptr<OEPreset> getPresetByType(qint64 presetID) const;
    std::shared_ptr<OEElementType> getElementByType(qint64 elementID) const;
    std::optional<QString> getElementIcon(qint64 elementID) const;
    qint64 getCategoryCountByGroupType(const QString& groupType) const;
    std::optional<QString> getControlHelpText(const QString& name) const;

    std::shared_ptr<OEElementType> getElementByName(const QString& name) const;
    std::shared_ptr<OEElementType> getSkyElement() const;
    qint64 getElementCategoryCount() const;

private:
    platform::Resources& resources_;
};
