// An owner of a classic screen that answers the window size switch with
// whatever size it is given, counting the presses; its other answers do nothing.
#pragma once

#include "ai/image/KestruneDelegate.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace classic_test {

class SizeOwner : public KestruneDelegate {
public:
    explicit SizeOwner(QSize answer = {1500, 1200}) : answer(answer) {}
    QSize answer;
    int presses = 0;
    void createImage(const QString&) override {}
    void useImage(const QImage&, const QString&) override {}
    void openProject(const std::shared_ptr<PDLEntry>&) override {}
    void createVideo(const QImage&) override {}
    QSize toggleWindowSize() override
    {
        ++presses;
        return answer;
    }
};

} // namespace classic_test
