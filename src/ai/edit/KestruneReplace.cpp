/*
 * Sets up the erase-and-replace screen on top of `ImageEditScreen`, which gets its texts, colours
 * and edit mode as two value structs, a frame setup and a look. Both are built by free functions
 * and passed up in the constructor. What this class adds itself is the inset toggle, whose state
 * lives in `insetMode` and is passed to the base through `setPictureInset`.
 */
#include "ai/edit/KestruneReplace.h"

#include "common/SharedConstants.h"

#include <QPushButton>

namespace {

KestrunePromptFrame::Settings replaceSettings()
{
    KestrunePromptFrame::Settings settings;
    settings.startText = QString::fromLatin1(KestruneReplace::startText);
    settings.promptLimit = ImageEditScreen::promptLimit;
    settings.createButtonTitle = QStringLiteral("REPLACE");
    settings.busyTitles = KestruneReplace::busyTitles();
    return settings;
}

ImageEditScreen::Look replaceLook()
{
    const GradientCGColors& accent = violetGradientCGColors();
    ImageEditScreen::Look look;
    look.title = QStringLiteral("REPLACE");
    look.missingPrompt = QStringLiteral("Replace requires a prompt!");
    look.infoTitle = QStringLiteral("Replace");
    look.infoMessage = QStringLiteral("Erase what you want, then describe the full new image.\n\n"
                                      "Examples: replace hair, dress, hat, sofa, chair, etc.");
    look.accent = accent[0];
    look.accentEnd = accent[1];
    look.overlay = QColor::fromRgbF(0.0f, 0.1f, 0.5f, 0.3f);
    look.editMode = ImageEditMode::replace;
    look.demoButtons = true;
    return look;
}

} // namespace

const char* const KestruneReplace::startText = "Erase what you want, then describe the full new image...";

// Static because `replaceSettings` calls it while the base class's arguments are being built,
// before there is an object.
QStringList KestruneReplace::busyTitles()
{
    return {QStringLiteral("Drag the dream into existence..."), QStringLiteral("Shape-shifting..."),
            QStringLiteral("Elevating the norm..."),           QStringLiteral("Reversing polarity..."),
            QStringLiteral("Internal incoherence..."),         QStringLiteral("Atmospheric disturbance...")};
}

KestruneReplace::KestruneReplace(QWidget* parent) : ImageEditScreen(replaceSettings(), replaceLook(), parent)
{
    setObjectName(QStringLiteral("KestruneReplace"));
    insetButton = addInsetButton();
    connect(insetButton, &QPushButton::clicked, this, &KestruneReplace::onInset);
}

KestruneReplace::~KestruneReplace() = default;

void KestruneReplace::onInset()
{
    // The flag flips first, and the button and picture then follow it. `setChecked` does not emit
    // `clicked`, so this slot is not entered a second time.
    insetMode = !insetMode;
    insetButton->setChecked(insetMode);
    setPictureInset(insetMode);
}
