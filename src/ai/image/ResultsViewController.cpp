/*
 * Shows a word and its synonyms as a list to choose from. A search text passed to
 * `updateSearchResults` is looked up in the thesaurus, the answer is stored in `results`, and
 * `reloadData` rebuilds the rows from it. A click on a row ends in `selectRow`, which reports the
 * word to the delegate and then asks for the search to be dismissed. The header label and the list
 * are positioned by hand on each show and resize.
 */
#include "ai/image/ResultsViewController.h"

#include "ai/image/Thesaurus.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"

#include <QLabel>
#include <QListWidget>

#include <algorithm>

ResultsViewController::ResultsViewController(QWidget* parent)
    : QWidget(parent), tablet_(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad)
{
    setObjectName(QStringLiteral("ResultsViewController"));
    setAttribute(Qt::WA_TranslucentBackground);
    tableView = new QListWidget(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setStyleSheet(QStringLiteral("QListWidget { background: transparent; color: white; }"
                                            " QListWidget::item { background: black; padding: 10px 16px; }"
                                            " QListWidget::item:selected { background: #333333; }"));
    lblHeader = new QLabel(QStringLiteral("RESULTS"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setFont(platform::ui::fontNamed(QStringLiteral("PirulenRg-Regular"), 14));
    lblHeader->setAlignment(Qt::AlignCenter);
    lblHeader->setStyleSheet(QStringLiteral("color: rgb(128,128,128); background: transparent;"));
    connect(tableView, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectRow(tableView->row(item)); });
    placeHeader();
}

ResultsViewController::~ResultsViewController() = default;

QRect ResultsViewController::headerFrame(int centreX, bool tablet)
{
    // The box is 150 wide, so 75 to the left of the centre centres it: a centre of 200 gives x =
    // 125. Its 50 in height reach down to 30, or to 34 on a tablet.
    return QRect(centreX - 75, tablet ? -16 : -20, 150, 50);
}

void ResultsViewController::placeHeader()
{
    // The rows start where the header box ends; the box's top lies above the
    // view, so only its part over the rows' top shows.
    const int top = rowsTop(tablet_);
    tableView->setGeometry(0, top, width(), std::max(0, height() - top));
    const QRect frame = headerFrame(width() / 2, tablet_);
    // Only the x and width of the box are used. With the height of the visible strip, the text is
    // centred in what shows.
    lblHeader->setGeometry(frame.x(), 0, frame.width(), top);
    lblHeader->raise();
}

void ResultsViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHeader();
}

void ResultsViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeHeader();
}

void ResultsViewController::updateSearchResults(const QString& searchText)
{
    results.clear();
    // A null text just clears the list, while an empty but non-null one is still looked up.
    if (!searchText.isNull()) {
        const QString word = searchText.trimmed().toLower();
        // Every look-up opens the words database afresh; the previous one
        // closes as it is replaced.
        thesaurus_.reset();
        // The old object is already destroyed here; assignment alone would build the new one while
        // the old still existed.
        thesaurus_ = std::make_unique<Thesaurus>();
        thesaurus_->openDatabase();
        // A word without an entry leaves no rows, so no earlier word's
        // synonyms can be chosen for it.
        if (const std::optional<Thesaurus::Entry> entry = thesaurus_->synonyms(word))
            results = QStringList{entry->word} + entry->synonyms;
    }
    reloadData();
}

void ResultsViewController::reloadData()
{
    // Deletes the old items, which the list owns; each new item joins the list through its
    // constructor.
    tableView->clear();
    const QFont heavy = platform::ui::fontNamed(QStringLiteral("Avenir-Heavy"), 16);
    const QFont light = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16);
    for (int row = 0; row < results.size(); ++row) {
        auto* item = new QListWidgetItem(results[row], tableView);
        // Row 0 holds the looked-up word itself, set apart from its synonyms by the heavier font.
        item->setFont(row == 0 ? heavy : light);
        item->setBackground(Qt::black);
    }
}

void ResultsViewController::selectRow(int row)
{
    const QListWidgetItem* item = tableView->item(row);
    // `item` answers null for a row outside the list, so such a row is ignored.
    if (!item || item->text().isEmpty())
        return;
    // Copied before the callbacks, because a `reloadData` during one of them would delete the
    // item.
    const QString word = item->text();
    if (delegate)
        delegate->didSelectWord(word);
    if (dismissSearch)
        dismissSearch();
}
