// PNG bytes that can stand as the picture they encode until someone asks for
// the bytes. An element's mask is captured into its state on every stroke,
// and most of those states are only ever undone to or thrown away: holding
// the picture makes the capture free, and the encoding happens once, on
// whichever thread first needs the bytes (the session writer, a project
// save), shared by every copy of the state.
#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>

class DeferredPng {
public:
    DeferredPng() = default;
    // Bytes as read from a file: kept as they are, decoded only on demand.
    DeferredPng(QByteArray bytes); // NOLINT(google-explicit-constructor): stands where bytes stood
    // A picture whose bytes are made when first asked for; a null picture
    // gives empty bytes.
    static DeferredPng fromImage(const QImage& image);

    // The PNG bytes: made once (safe from any thread) and shared by copies.
    const QByteArray& bytes() const;
    operator const QByteArray&() const { return bytes(); } // NOLINT(google-explicit-constructor)

    // The picture held by `fromImage`, exactly as given, until the bytes are
    // made (the picture is then let go); null for bytes.
    QImage heldImage() const;

    // No bytes (a picture not yet encoded counts as bytes).
    bool isEmpty() const;
    void clear() { holder_.reset(); }

    friend bool operator==(const DeferredPng& a, const DeferredPng& b) { return a.bytes() == b.bytes(); }
    friend bool operator!=(const DeferredPng& a, const DeferredPng& b) { return !(a == b); }
    friend bool operator==(const DeferredPng& a, const QByteArray& b) { return a.bytes() == b; }
    friend bool operator==(const QByteArray& a, const DeferredPng& b) { return a == b.bytes(); }
    friend bool operator!=(const DeferredPng& a, const QByteArray& b) { return !(a == b); }
    friend bool operator!=(const QByteArray& a, const DeferredPng& b) { return !(a == b); }

private:
    struct Holder;
    std::shared_ptr<const Holder> holder_;
};
