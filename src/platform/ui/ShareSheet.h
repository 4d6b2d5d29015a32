// The program's share sheet: a popover over the view that asked for it,
// showing what is shared (a preview picture or symbol and a title) and three
// actions on it:
//   - "Save to…" hands a copy to the export picker (a picture goes as a PNG
//     file written to the temporary folder first);
//   - "Copy" puts the picture, or the file's URL, on the general pasteboard;
//   - "Open" hands the file (or the picture's PNG copy) to the desktop's
//     default application; only local files are ever opened.
// Each action closes the popover first. Main thread only.
#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace platform::ui {

struct ShareItem {
    enum class Kind { image, file };
    Kind kind = Kind::image;
    QImage image;   // Kind::image
    QUrl fileURL;   // Kind::file
    QString previewTitle;
    // The preview: a picture, or else a system symbol by name.
    QImage previewImage;
    QString previewSymbol;

    static ShareItem picture(const QImage& image, const QString& title);
    static ShareItem file(const QUrl& url, const QString& title, const QString& symbol);
};

class ShareSheet : public QWidget {
    Q_OBJECT
public:
    explicit ShareSheet(ShareItem item, QWidget* parent = nullptr);

    const ShareItem& item() const { return item_; }

    // Shows a new sheet for `item` as a popover on `source`; returns it (the
    // presentation owns it).
    static ShareSheet* present(const ShareItem& item, QWidget* source);

    // The three actions, as the buttons run them.
    void saveTo();
    void copy();
    // False (and nothing opened) for anything but an existing local file.
    bool open();

    QPushButton* saveButton() const { return save_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* openButton() const { return open_; }

    // How files are handed to the default application: the desktop's opener
    // unless replaced (tests record instead). nullptr restores the desktop's.
    using FileOpener = std::function<bool(const QUrl& url)>;
    static void setFileOpener(FileOpener opener);

    static constexpr int width = 300;

signals:
    // An action ran (after the popover was closed).
    void actionFinished();

private:
    // The local file that stands for the item: the file itself, or the
    // picture written as PNG to the temporary folder. Empty when none.
    QString localFile();
    void close();

    ShareItem item_;
    QString pictureFile_;
    QPushButton* save_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* open_ = nullptr;
};

} // namespace platform::ui
