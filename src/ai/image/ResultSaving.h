// Saving a generated result to a file of the user's choice, as every result
// viewer offers it: the picture is written as a PNG copy into Documents under
// a name made from its prompt, the export picker offers that copy, and a HUD
// over the viewer says "Saving..." and then "Photo Saved" for 1.5 s. The copy
// in Documents is removed once the picker has answered, whatever the answer.
// Main thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

#include <optional>

class PDLProgressHUD;
class QWidget;

// The file-name stem of a result: the first 40 characters (as the user sees
// them) of the prompt, trimmed, without apostrophes, made an ASCII slug
// ("kestrune" when nothing is left), followed directly by a new UUID string.
// Without a prompt the stem is the UUID string alone. Writes the debug line
// "save image filename: " with the stem.
QString resultFileStem(const std::optional<QString>& prompt);

// The save-to-file flow of one viewer (`host`, whose bounds the HUD covers).
class ResultFileSaving {
public:
    explicit ResultFileSaving(QWidget* host);

    // Writes `image` as "<stem>.png" into Documents and presents the export
    // picker for it over the host, not animated. The "Saving..." HUD shows on
    // the next turn of the main queue. Answers false when no picker could be
    // offered (no PNG form of the picture, no Documents folder, or the copy
    // could not be written): the HUD then hides and nothing is left behind.
    bool saveImageToFile(const QImage& image, const QString& stem);

    // The HUD of the latest save (null before the first and once it is gone).
    QPointer<PDLProgressHUD> hud2;

    // How long "Photo Saved" stays before the HUD hides.
    static constexpr double savedStatusSeconds = 1.5;

private:
    QPointer<QWidget> host_;
};
