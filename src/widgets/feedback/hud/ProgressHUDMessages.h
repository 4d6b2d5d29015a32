// The short confirmations the screens show on the progress HUD, with the
// symbols and hiding delays that go with them, kept in one place so every
// screen says them the same way.
#pragma once

#include <QString>

namespace ProgressHUDMessages {

inline const QString saving = QStringLiteral("Saving...");
inline const QString encoding = QStringLiteral("ENCODING...");
inline const QString photoSaved = QStringLiteral("Photo Saved");
inline const QString videoSaved = QStringLiteral("Video Saved");
inline const QString projectSaved = QStringLiteral("Project Saved");
inline const QString promptCopied = QStringLiteral("Prompt Copied!");
inline const QString newProjectCreated = QStringLiteral("New Project Created");
inline const QString copiedToClipboard = QStringLiteral("Copied to Clipboard");
// %1: the folder the pair went to, as the user reads it.
inline const QString liveWallpaperSaved = QStringLiteral("Live Wallpaper saved to %1");
inline const QString liveWallpaperFailed = QStringLiteral("Error saving live wallpaper");

// System symbols of the statuses: 24 points, thin weight.
inline const QString savedSymbol = QStringLiteral("checkmark.circle");
inline const QString copiedSymbol = QStringLiteral("doc.on.doc");
constexpr int statusSymbolSize = 24;

// Seconds from the status to the hide.
constexpr double savedHideDelay = 1.5;
constexpr double projectHideDelay = 1.75;
constexpr double liveWallpaperHideDelay = 1.6;

} // namespace ProgressHUDMessages
