// The main window's two-column container: a sidebar (primary column) beside
// the editor (secondary column). The primary column's width starts at its
// preferred width and can be dragged between its minimum and maximum.
#pragma once

#include <QPointer>
#include <QWidget>

class QSplitter;
class SplitViewControllerDelegate;

class SplitViewController : public QWidget {
    Q_OBJECT
public:
    enum class Style { doubleColumn };
    enum class Column { primary, secondary };
    enum class DisplayMode { automatic, secondaryOnly, oneBesideSecondary, oneOverSecondary };
    enum class SplitBehavior { automatic, tile, overlay, displace };
    enum class BackgroundStyle { none, sidebar };
    enum class ButtonVisibility { automatic, never, always };

    explicit SplitViewController(Style style = Style::doubleColumn, QWidget* parent = nullptr);
    ~SplitViewController() override;

    bool statusBarShouldBeHidden = true;
    bool prefersStatusBarHidden() const { return statusBarShouldBeHidden; }

    // Puts `viewController` into `column`; the previous one is taken out, not deleted.
    // The split view never owns what it shows.
    void setViewController(QWidget* viewController, Column column);
    QWidget* viewController(Column column) const;

    void showColumn(Column column);
    // Tells the delegate first when the column is shown now.
    void hideColumn(Column column);
    bool isColumnVisible(Column column) const;

    DisplayMode preferredDisplayMode = DisplayMode::automatic;
    SplitBehavior preferredSplitBehavior = SplitBehavior::automatic;
    BackgroundStyle primaryBackgroundStyle = BackgroundStyle::sidebar;
    ButtonVisibility displayModeButtonVisibility = ButtonVisibility::automatic;
    SplitViewControllerDelegate* delegate = nullptr;

    void setPreferredPrimaryColumnWidth(double width);
    void setMinimumPrimaryColumnWidth(double width);
    void setMaximumPrimaryColumnWidth(double width);
    // The width the secondary column keeps before the primary gives up any of
    // its preferred width (down to its minimum), at every window size.
    void setMinimumSecondaryColumnWidth(double width);
    double preferredPrimaryColumnWidth() const { return preferredPrimary_; }
    double minimumPrimaryColumnWidth() const { return minimumPrimary_; }
    double maximumPrimaryColumnWidth() const { return maximumPrimary_; }
    // The width the primary column has now (0 while hidden).
    double primaryColumnWidth() const;

    // The primary column's width for a given preference, bounds and window width:
    // the preference clamped to [minimum, maximum], and never more than the
    // window leaves beside a secondary column of at least `minimumSecondary`.
    static double clampedPrimaryWidth(double preferred, double minimum, double maximum, double available,
                                      double minimumSecondary = 320.0);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyPrimaryBounds();
    void applyPreferredWidth();
    QWidget* container(Column column) const;

    QSplitter* splitter_ = nullptr;
    QWidget* primaryContainer_ = nullptr;
    QWidget* secondaryContainer_ = nullptr;
    QPointer<QWidget> primary_;
    QPointer<QWidget> secondary_;
    double preferredPrimary_ = 320.0;
    double minimumSecondary_ = 320.0;
    double minimumPrimary_ = 0.0;
    double maximumPrimary_ = 1e6;
    bool sizedOnce_ = false;
};

// The split view's delegate; the editor is it. It hears of a column about
// to hide, of the split view collapsing to one column, and of the end of the
// user's gesture that shows or hides the sidebar. Each answer is optional.
class SplitViewControllerDelegate {
public:
    virtual ~SplitViewControllerDelegate() = default;
    virtual void willHideColumn(SplitViewController& splitView, SplitViewController::Column column)
    {
        Q_UNUSED(splitView);
        Q_UNUSED(column);
    }
    virtual void didCollapse(SplitViewController& splitView) { Q_UNUSED(splitView); }
    virtual void interactivePresentationGestureDidEnd(SplitViewController& splitView) { Q_UNUSED(splitView); }
};
