// The running editor with the shipped catalogue and the real render core, a
// private pasteboard, a scripted file picker and captured console lines, for
// the tests of drops and layer imports; with the picture files they bring in.
#pragma once

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "editor/EditorSingletons.h"
#include "editor/MainViewController.h"
#include "model/ElementStore.h"
#include "model/OEElementProperties.h"
#include "model/RenderCoreInterface.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "render/KestruneCore.h"
#include "widgets/feedback/alerts/AlertActionBase.h"
#include "widgets/feedback/alerts/AlertControllerBase.h"
#include "support/LogLines.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QtEndian>

#include <gtest/gtest.h>

namespace drop_test {

inline QStringList& loggedLines()
{
    static QStringList lines;
    return lines;
}

inline void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    loggedLines() << message;
}

inline QImage picture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// The header of a 24-bit BMP of 40000 × 40000 pixels (4.8 GB decoded) and
// no pixels: what a picture too large to decode looks like to a reader.
inline QByteArray oversizedBmp()
{
    QByteArray bytes(54, '\0');
    auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, bytes.data() + at); };
    auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, bytes.data() + at); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 40000);
    put32(22, 40000);
    put16(26, 1);
    put16(28, 24);
    return bytes;
}

class DropFixture : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        picker = std::make_shared<platform::ui::ScriptedFilePicker>();
        platform::ui::FilePicker::setOverride(picker);
        editor = std::make_unique<MainViewController>();
        editor->resize(1200, 800);
        editor->show();
        clock().runAll();
        editor->deselectElements();
        recorder->presentations.clear();
        loggedLines().clear();
        previousHandler = qInstallMessageHandler(captureLog);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        EditorTest::TearDown();
        platform::ui::FilePicker::setOverride(nullptr);
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = env.root() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    bool logged(const QString& start) const
    {
        for (const QString& line : loggedLines())
            if (line.startsWith(start))
                return true;
        return false;
    }

    QList<ElementView*> elements() const { return editor->elementViews(); }

    // The editor's point over a point of the canvas (`imageView`).
    QPoint editorPointOverCanvas(QPointF canvasPoint) const
    {
        CanvasHost* host = editor->imageContainerView;
        const QPoint inViewport = host->mapFromScene(editor->imageView->mapToScene(canvasPoint));
        return host->viewport()->mapTo(editor.get(), inViewport);
    }

    template <typename T>
    QList<T*> live() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return editor->findChildren<T*>();
    }

    AlertControllerBase* alert() const
    {
        const auto alerts = live<AlertControllerBase>();
        return alerts.isEmpty() ? nullptr : alerts.last();
    }

    static QStringList actionTitles(AlertControllerBase* dialog)
    {
        QStringList titles;
        for (QWidget* item : dialog->arrangedSubviews())
            if (auto* action = qobject_cast<AlertActionBase*>(item))
                titles.append(action->text());
        return titles;
    }

    static void tap(AlertControllerBase* dialog, const QString& title)
    {
        for (AlertActionBase* action : dialog->findChildren<AlertActionBase*>()) {
            if (action->text() == title) {
                action->click();
                return;
            }
        }
        ADD_FAILURE() << "no action " << title.toStdString();
    }

    std::shared_ptr<platform::ui::ScriptedFilePicker> picker;
    QtMessageHandler previousHandler = nullptr;
    // The program's own lines are captured too.
    testing_support::ProgramLogLines programLogLines;
};

} // namespace drop_test
