// What the project and session tests share: the running editor over the
// shipped catalogue and the real render core, project packages written by the
// project library, element states taken from layers the editor really added,
// the console lines the editor writes, and the alerts it presents.
#pragma once

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "editor/EditorSingletons.h"
#include "editor/MainViewController.h"
#include "model/ElementStore.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "model/SessionManager.h"
#include "render/KestruneCore.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"
#include "widgets/feedback/alerts/AlertControllerBase.h"
#include "support/LogLines.h"

#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace project_test {

// Catalogue identities of the shipped table.
constexpr qint64 goldenSunset = 100; // sky
constexpr qint64 gull = 200;         // element
constexpr qint64 swallows = 202;     // element
constexpr qint64 balloon = 206;      // element

inline QStringList& logged()
{
    static QStringList lines;
    return lines;
}
inline void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { logged() << message; }

// The captured lines that start with `prefix`, in the order written.
inline QStringList loggedLines(const QString& prefix)
{
    QStringList found;
    for (const QString& line : logged())
        if (line.startsWith(prefix))
            found << line;
    return found;
}

// A photo of two colour halves, so a wrong size or a swapped photo shows.
inline QImage photo(int width, int height, QColor top = QColor(40, 90, 160), QColor bottom = QColor(30, 120, 60))
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, width, height / 2), top);
    painter.fillRect(QRect(0, height / 2, width, height - height / 2), bottom);
    return image;
}

// A sky mask: white above a ragged horizon, black below.
inline QImage mask(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, width, height * 2 / 5), Qt::white);
    painter.fillRect(QRect(width / 3, height * 2 / 5, width / 4, height / 10), Qt::white);
    return image;
}

inline OEImageProperties currentProperties()
{
    const std::shared_ptr<OEImage> base = RenderCoreInterface::shared()->image();
    return base && base->ip ? *base->ip : OEImageProperties();
}

class ProjectTest : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        startRenderCore();
        logged().clear();
        previousHandler = qInstallMessageHandler(captureLog);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        EditorTest::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
    }

    static void startRenderCore()
    {
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
    }

    // The editor as the program shows it, its start-up run out.
    MainViewController& launch()
    {
        editor = std::make_unique<MainViewController>();
        editor->resize(1200, 800);
        editor->show();
        clock().runAll();
        return *editor;
    }

    // A new run of the program on the same folders and user defaults: only
    // what was written survives.
    void restartProgram()
    {
        editor.reset();
        clock().runAll();
        editor_test::resetSingletons();
        startRenderCore();
    }

    ElementStore& store() { return ElementStore::shared(); }
    KestruneCore& core() { return *dynamic_cast<KestruneCore*>(RenderCoreInterface::shared()); }

    QStringList canvasIDs() const
    {
        QStringList ids;
        for (ElementView* element : editor->elementViews())
            ids << element->ID;
        return ids;
    }

    // The stored state of a layer the editor holds.
    ElementState storedState(ElementView* element)
    {
        EXPECT_TRUE(element && element->elementState);
        return store().state.value(element->elementState->id);
    }

    // Writes a package the way a generated image's project is written (the
    // open project stays current); answers its path.
    QString writePackage(const PDLData& data, const QString& prompt = QString())
    {
        DocumentManager& library = DocumentManager::sharedDocumentManager();
        const QString name = library.getDocFilename2();
        const QString url = library.getDocURL(name);
        EXPECT_TRUE(library.createNewObjectWithData3(std::make_shared<PDLData>(data),
                                                     std::make_shared<PDLMetadata>(QImage(), prompt), url, name));
        return url;
    }

    static std::shared_ptr<PDLData> readPackage(const QString& url)
    {
        PDLDocument document(url);
        if (!document.open())
            return nullptr;
        std::shared_ptr<PDLData> data = document.data();
        document.close();
        return data;
    }

    static QString readPrompt(const QString& url)
    {
        PDLDocument document(url);
        if (!document.open())
            return QStringLiteral("(unreadable)");
        const std::shared_ptr<PDLMetadata> metadata = document.metadata();
        document.close();
        return metadata ? metadata->prompt : QStringLiteral("(no metadata)");
    }

    static QByteArray encoded(const OEImageProperties& properties) { return properties.toBinaryPlist(); }
    static QByteArray encoded(const QList<ElementState>& states)
    {
        ElementStateSet set;
        for (const ElementState& state : states)
            set.insert(state.id, state);
        return encodeElementStateSet(set);
    }

    // The texts of the alerts shown over the editor, in the order they came.
    QStringList alertTexts() const
    {
        QStringList texts;
        for (AlertControllerBase* alert : editor->findChildren<AlertControllerBase*>(Qt::FindDirectChildrenOnly))
            texts << alert->alertDescription->text();
        return texts;
    }

    QtMessageHandler previousHandler = nullptr;
    // The program's own lines are captured too.
    testing_support::ProgramLogLines programLogLines;
};

} // namespace project_test
