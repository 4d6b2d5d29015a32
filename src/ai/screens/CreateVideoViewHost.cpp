#include "ai/screens/CreateVideoViewHost.h"

CreateVideoViewHost::CreateVideoViewHost(QWidget* parent) : StandInScreen(QStringLiteral("VIDEO"), parent) {}
