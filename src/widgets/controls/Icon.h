// The image source of a settings-table row: a named image asset, one image,
// or a pair of images for the normal and the highlighted look. Two images
// are "the same" when they are one image object (equal cache keys), not when
// their pixels agree.
#pragma once

#include <QImage>
#include <QString>

#include <optional>
#include <variant>

class Icon {
public:
    struct Named {
        QString name;
    };
    struct Image {
        QImage image;
    };
    struct Images {
        QImage normal;
        QImage highlighted;
    };

    Icon(Named named) : value_(std::move(named)) {}
    Icon(Image image) : value_(std::move(image)) {}
    Icon(Images images) : value_(std::move(images)) {}

    const std::variant<Named, Image, Images>& value() const { return value_; }

    // Named: the asset of that name, none when it is missing; image: the
    // image; images: the normal one.
    std::optional<QImage> image() const;
    // Named: the asset "<name>-highlighted", none when it is missing; image:
    // none; images: the highlighted one.
    std::optional<QImage> highlightedImage() const;

    // Same case, and equal names or the same image objects.
    friend bool operator==(const Icon& a, const Icon& b);

private:
    std::variant<Named, Image, Images> value_;
};
