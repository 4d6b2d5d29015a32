// Attaches at most one activity HUD to any host widget and shows or hides
// it with one call. The HUD is torn down with its host: when the host is
// destroyed, or leaves its parent, the HUD goes too.
#pragma once

#include <QString>

#include <functional>

class QImage;
class QWidget;
class PDLRNActivityView;

namespace RNActivityView {

// The host's HUD, created (and the teardown hooks installed) when it has none;
// added to the host when it has no parent.
PDLRNActivityView* activityView(QWidget* host);
// The host's HUD without creating one.
PDLRNActivityView* rn_activityView(QWidget* host);
void setActivityView(QWidget* host, PDLRNActivityView* hud);

void showActivityView(QWidget* host);
void showActivityViewWithLabel(QWidget* host, const QString& label);
void showActivityViewWithLabel(QWidget* host, const QString& label, const QString& detailLabel);
void showActivityViewWithMode(QWidget* host, int mode, const QString& label, const QString& detailLabel);
void showActivityViewWithMode(QWidget* host, int mode, const QString& label, const QString& detailLabel,
                              std::function<void()> whileExecuting);
void showActivityViewWithMode(QWidget* host, int mode, const QString& label, const QString& detailLabel,
                              std::function<void()> whileExecutingBlock, bool blockForm);
void showActivityViewWithLabel(QWidget* host, const QString& label, const QImage& image);
void showActivityViewWithLabel(QWidget* host, const QString& label, QWidget* customView);
void hideActivityView(QWidget* host);
void hideActivityViewWithAfterDelay(QWidget* host, double delay);
// Removes the HUD from the host now, with no callbacks.
void destroyActivityView(QWidget* host);

} // namespace RNActivityView
