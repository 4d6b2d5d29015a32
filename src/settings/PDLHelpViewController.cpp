/*
 * Lays out a fixed list of help topics as pairs of title and paragraph in a scrolling column. The
 * constructor does all the work: it puts the close button and the heading in a fixed part at the
 * top, and gives the remaining height to the scroll area. Nothing changes afterwards, and closing
 * goes through the dismissal shared with the other pages.
 */
#include "settings/PDLHelpViewController.h"

#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "settings/InfoScreenParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

struct Topic {
    const char* title;
    const char* text;
};

// The page shows the topics in this order. Each string is handed whole to localizedString, so
// rewording one here also changes the text that is looked up for translation.
const Topic topics[] = {
    {"Layers", "Open a photo, then add skies, elements, lens flares, overlays and text. Each one is a layer you can "
               "move, turn and scale with the mouse; the Layers panel (Ctrl+L) orders, hides and removes them."},
    {"Reflections", "In the reflection tool, drag up or down over the picture to move the water line: everything "
                    "above it is mirrored into the water below."},
    {"Masks", "Paint over a layer to hide parts of it, and paint with the other brush to bring them back. Undo and "
              "Redo step through every stroke."},
    {"Looks", "Filters, Adjust and Lens Blur grade the whole picture. Every change can be undone."},
    {"Saving", "Your work is kept as a project. Export saves a PNG or JPG picture, a video loop, an animated GIF or "
               "a Live Photo."},
};

} // namespace

PDLHelpViewController::PDLHelpViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PDLHelpViewController"));
    InfoScreenParts::paintDark(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 32);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    closeButton = InfoScreenParts::makeCloseButton(this);
    top->addWidget(closeButton);
    layout->addLayout(top);
    layout->addWidget(InfoScreenParts::makeHeading(platform::ui::localizedString(QStringLiteral("HELP")), 26, this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the viewport, so the paragraphs wrap to it and grow downwards;
    // this is what lets the page do without a horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* text = new QVBoxLayout(body);
    text->setContentsMargins(8, 8, 8, 8);
    text->setSpacing(6);
    for (const Topic& topic : topics) {
        auto* title = new QLabel(platform::ui::localizedString(QString::fromUtf8(topic.title)), body);
        title->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Heavy"), 17));
        auto* paragraph = new QLabel(platform::ui::localizedString(QString::fromUtf8(topic.text)), body);
        paragraph->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 15));
        paragraph->setWordWrap(true);
        paragraph->setStyleSheet(QStringLiteral("color: #AEAEB2;"));
        text->addSpacing(10);
        text->addWidget(title);
        text->addWidget(paragraph);
    }
    // Takes up the spare height on a tall page, so the topics stay together at the top instead of
    // spreading out.
    text->addStretch(1);
    // The scroll area takes ownership of the body here, which is why the body was made without a
    // parent.
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    connect(closeButton, &QPushButton::clicked, this, [this] { onClose(); });
}

void PDLHelpViewController::onClose() { InfoScreenParts::dismissScreen(this, true); }
