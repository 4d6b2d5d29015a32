// The general pasteboard: images (stored as "public.png", i.e. PNG bytes under
// "image/png"), text and raw data by type identifier. Production sits on the
// system clipboard (QClipboard); tests install an in-memory backend. Main thread only.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class QMimeData;

namespace platform::ui {

// Where the pasteboard's contents live.
class PasteboardBackend {
public:
    virtual ~PasteboardBackend() = default;
    // Replaces the contents; takes ownership of `data`.
    virtual void setMimeData(QMimeData* data) = 0;
    // The current contents, or nullptr when empty. Owned by the backend.
    virtual const QMimeData* mimeData() const = 0;
};

// The system clipboard.
std::shared_ptr<PasteboardBackend> makeClipboardPasteboardBackend();
// A private store for tests.
std::shared_ptr<PasteboardBackend> makeInMemoryPasteboardBackend();

class Pasteboard {
public:
    explicit Pasteboard(std::shared_ptr<PasteboardBackend> backend);

    // The general pasteboard; the clipboard unless a backend was installed.
    static Pasteboard& general();
    // Installs the backend of the general pasteboard; nullptr returns to the clipboard.
    static void setGeneralBackend(std::shared_ptr<PasteboardBackend> backend);

    // PNG bytes under "image/png" plus the decoded image for programs that
    // ask for a plain image. Returns false, leaving the pasteboard unchanged,
    // for a null image.
    bool setImage(const QImage& image);
    // The first image found: PNG, then JPEG, then any decoded image. Null when none.
    QImage image() const;
    bool hasImage() const;

    void setString(const QString& text);
    QString string() const;
    bool hasString() const;

    // Raw bytes under a type identifier ("public.png") or a MIME type
    // ("image/png"). Replaces the contents. False for a type with no MIME form.
    bool setData(const QByteArray& data, const QString& type);
    QByteArray data(const QString& type) const;

    void clear();

private:
    std::shared_ptr<PasteboardBackend> backend_;
};

} // namespace platform::ui
