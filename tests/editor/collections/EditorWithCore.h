// The editor as the program starts it, over the real render core: the
// shared stores reset, the core installed as the program installs it, the
// editor shown at 1200 × 800 and its start-up's delayed steps run out.
#pragma once

#include "editor/EditorSingletons.h"
#include "model/OEImage.h"
#include "model/RenderCoreInterface.h"
#include "render/KestruneCore.h"

namespace editor_test {

class EditorWithCore : public EditorTest {
protected:
    void SetUp() override
    {
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        EditorTest::SetUp();
    }
    void TearDown() override
    {
        EditorTest::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
    }

    MainViewController& launch(QSize size = QSize(1200, 800))
    {
        editor = std::make_unique<MainViewController>();
        editor->resize(size);
        editor->show();
        // The new photo's delayed steps, the tab bar and the first thumbnails.
        clock().advance(1.0);
        return *editor;
    }

    static KestruneCore& core() { return KestruneCore::shared(); }
    static OEImageProperties& liveProperties() { return *core().image()->ip; }

    // Runs the clock and the event loop until the canvas shows the final
    // picture of the current state.
    void settle()
    {
        bool done = false;
        editor->settleRender([&] { done = true; });
        ASSERT_TRUE(testing_support::waitUntil([&] {
            clock().runPending();
            return done;
        }));
    }
};

} // namespace editor_test
