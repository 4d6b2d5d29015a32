#include "app/AppWindow.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

AppWindow::AppWindow(QWidget* parent) : QMainWindow(parent)
{
    content_ = new QWidget(this);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(content_);
    setMinimumSize(800, 560);
}

AppWindow::~AppWindow()
{
    setRootViewController(nullptr);
    if (previousApplicationPalette_)
        QApplication::setPalette(*previousApplicationPalette_);
}

void AppWindow::setRootViewController(QWidget* root)
{
    if (root_ == root)
        return;
    if (root_ && root_->parentWidget() == content_) {
        content_->layout()->removeWidget(root_);
        root_->hide();
        root_->setParent(nullptr);
    }
    root_ = root;
    if (root) {
        root->setParent(content_);
        content_->layout()->addWidget(root);
        root->show();
    }
}

void AppWindow::makeKeyAndVisible()
{
    key_ = true;
    show();
    raise();
    activateWindow();
}

void AppWindow::setTintColor(const QColor& color)
{
    tint_ = color;
    applyPalette();
}

void AppWindow::setOverrideUserInterfaceStyle(InterfaceStyle style)
{
    style_ = style;
    applyPalette();
}

void AppWindow::hideTitleAndToolbar()
{
    setWindowTitle(QString());
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        removeToolBar(bar);
    setUnifiedTitleAndToolBarOnMac(false);
}

void AppWindow::applyPalette()
{
    QPalette p;
    if (style_ == InterfaceStyle::dark) {
        // Fusion draws the dark palette faithfully on every desktop. setStyle
        // does not take ownership, so one Fusion style serves every window and
        // every call, owned by the application.
        static QPointer<QStyle> fusion;
        if (!fusion) {
            fusion = QStyleFactory::create("Fusion");
            if (fusion)
                fusion->setParent(QCoreApplication::instance());
        }
        if (fusion && style() != fusion.data())
            setStyle(fusion);
        const QColor window(0x1C, 0x1C, 0x1E), base(0x12, 0x12, 0x14), text(0xF2, 0xF2, 0xF7);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::AlternateBase, window.lighter(115));
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, QColor(0x2C, 0x2C, 0x2E));
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::ToolTipBase, base);
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x63, 0x63, 0x66));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x63, 0x63, 0x66));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x63, 0x63, 0x66));
    } else {
        if (previousApplicationPalette_)
            QApplication::setPalette(*std::exchange(previousApplicationPalette_, std::nullopt));
        p = QApplication::palette();
    }
    if (tint_.isValid()) {
        // The tint colours controls: links, highlights and the accent.
        p.setColor(QPalette::Link, tint_);
        p.setColor(QPalette::Highlight, tint_.lightness() > 200 ? QColor(0x3A, 0x3A, 0x3C) : tint_);
        p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    }
    setPalette(p);
    setAutoFillBackground(true);
    if (style_ == InterfaceStyle::dark) {
        // Not everything drawn for the window takes its palette: widgets
        // under a style sheet take the application's (a screen's scroll
        // bars, say), and so do windows of their own (a text field's context
        // menu, a tool tip). The dark look is the application's while the
        // window lasts, so these are dark too.
        if (!previousApplicationPalette_)
            previousApplicationPalette_ = QApplication::palette();
        QApplication::setPalette(p);
    }
}
