#include "ai/screens/CreateVideoViewHost.h"

#include "ai/screens/CreateVideoView.h"

#include <QVBoxLayout>

CreateVideoViewHost::CreateVideoViewHost(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CreateVideoViewHost"));
    viewDidLoad();
}

void CreateVideoViewHost::viewDidLoad()
{
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new CreateVideoView(this);
    layout->addWidget(view_);
}
