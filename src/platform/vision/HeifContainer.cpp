// See HeifContainer.h. libheif reads the box structure; we bound file,
// picture and metadata sizes ourselves before asking it to decode anything,
// and turn every error it reports into "nothing there".
#include "platform/vision/HeifContainer.h"

#include <QVariantMap>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace heif_container {

namespace {

// These deleters let unique_ptr release libheif's C objects on every early return.
struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Image = std::unique_ptr<heif_image, ImageFree>;

// Called on each open; call_once makes the first caller initialise the library while concurrent
// callers wait for it to finish.
void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

// An open file and its primary picture. The context reads the caller's
// bytes without copying them: `file` must outlive it.
struct Opened {
    // Members are destroyed in reverse order, so the picture handle is released before the context
    // it came from. Keep this order.
    Context context;
    Handle primary;
};

// Gives either both members or neither, so callers need test only `primary`. The result must not
// be kept beyond the life of `file`.
Opened open(const QByteArray& file)
{
    // Checks the length and the file type before libheif parses anything.
    if (!isHeif(file))
        return {};
    initialiseOnce();
    Context context(heif_context_alloc());
    if (!context)
        return {};
    // libheif's own limit counts width × width pixels.
    heif_context_set_maximum_image_size_limit(context.get(), maxSide);
    // Set, like the size limit, before reading, so that both are in place for all later work on
    // this context.
    heif_context_set_max_decoding_threads(context.get(), 2);
    if (heif_context_read_from_memory_without_copy(context.get(), file.constData(), size_t(file.size()), nullptr)
            .code != heif_error_Ok)
        return {};
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok || !primary)
        return {};
    // The raw handle gets its owner here; no return lies between obtaining it and this line.
    return {std::move(context), Handle(primary)};
}

// The product is taken in 64 bits because two sides that each fit an int can overflow together:
// 50000 × 50000 is 2.5 billion.
bool sizeAllowed(const heif_image_handle* handle)
{
    const int w = heif_image_handle_get_width(handle);
    const int h = heif_image_handle_get_height(handle);
    return w > 0 && h > 0 && w <= maxSide && h <= maxSide && qint64(w) * h <= maxPixels;
}

// Every decode in this namespace passes here, so the size check on the handle comes before any
// pixels are decoded.
Image decode(const heif_image_handle* handle, heif_colorspace space, heif_chroma chroma)
{
    if (!sizeAllowed(handle))
        return {};
    heif_image* image = nullptr;
    const heif_error error = heif_decode_image(handle, &image, space, chroma, nullptr);
    if (error.code != heif_error_Ok || !image) {
        // No Image owns the pointer yet, so the failure path has to release it by hand.
        heif_image_release(image);
        return {};
    }
    return Image(image);
}

// One channel of a decoded picture: its samples scaled to 8 bits.
struct Plane {
    // Borrowed from the decoded heif_image; a Plane must not be used after that image is released.
    const uint8_t* data = nullptr;
    int stride = 0;
    int bits = 0;
    int width = 0;
    int height = 0;

    // Has to hold before `at` is called, which checks nothing itself. Samples above 8 bits take
    // two bytes, so a 10-bit row 100 wide needs a stride of at least 200.
    bool valid() const
    {
        return data && width > 0 && height > 0 && bits >= 1 && bits <= 16 && stride >= width * (bits > 8 ? 2 : 1);
    }
    // Scales by the largest value the bit depth allows and rounds: a 10-bit 512 gives (512 × 255 +
    // 511) / 1023 = 128. Values beyond the range are clamped first, and at 16 bits the sum still
    // fits in 32 bits.
    quint32 at(int x, int y) const
    {
        // The offset is computed in a wide type, since row times stride can exceed an int in a
        // large picture.
        const uint8_t* row = data + qsizetype(y) * stride;
        quint32 v = row[x];
        if (bits > 8) {
            quint16 sample;
            std::memcpy(&sample, row + 2 * x, 2); // native byte order, as libheif stores it
            v = sample;
        }
        const quint32 top = (1u << bits) - 1;
        return bits == 8 ? v : (std::min(v, top) * 255 + top / 2) / top;
    }
};

// A missing channel gives a default Plane, whose null data makes `valid` false. The depth read is
// the range of the sample values, not the storage size, which is what `at` scales by.
Plane planeOf(const heif_image* image, heif_channel channel)
{
    Plane p;
    if (!heif_image_has_channel(image, channel))
        return p;
    p.data = heif_image_get_plane_readonly(image, channel, &p.stride);
    p.bits = heif_image_get_bits_per_pixel_range(image, channel);
    p.width = heif_image_get_width(image, channel);
    p.height = heif_image_get_height(image, channel);
    return p;
}

// The picture as 8-bit grey. Depth and matte pictures come stored as luma
// alone, as YCbCr or as RGB planes; libheif turns none of them into grey, so
// the picture is decoded as stored and its luma taken (or computed).
QImage greyOf(const heif_image_handle* handle)
{
    // The undefined colour space and chroma ask libheif to keep the stored form instead of
    // converting it.
    const Image image = decode(handle, heif_colorspace_undefined, heif_chroma_undefined);
    if (!image)
        return {};
    const Plane y = planeOf(image.get(), heif_channel_Y);
    const Plane r = planeOf(image.get(), heif_channel_R);
    const Plane g = planeOf(image.get(), heif_channel_G);
    const Plane b = planeOf(image.get(), heif_channel_B);
    // The three planes are read at the same coordinates, so they must match in size; one smaller
    // plane would be read past its end.
    const bool rgb = r.valid() && g.valid() && b.valid() && g.width == r.width && b.width == r.width &&
                     g.height == r.height && b.height == r.height;
    if (!y.valid() && !rgb)
        return {};
    // Luma wins when present, and the result takes the size of the plane used.
    const Plane& shape = y.valid() ? y : r;
    QImage out(shape.width, shape.height, QImage::Format_Grayscale8);
    if (out.isNull())
        return {};
    // The colour weights add up to 1000 and the 500 rounds, so white stays 255 and pure red gives
    // (299 × 255 + 500) / 1000 = 76.
    for (int row = 0; row < out.height(); ++row) {
        uchar* d = out.scanLine(row);
        for (int x = 0; x < out.width(); ++x)
            d[x] = y.valid() ? uchar(y.at(x, row))
                             : uchar((299 * r.at(x, row) + 587 * g.at(x, row) + 114 * b.at(x, row) + 500) / 1000);
    }
    return out;
}

// Returns the first XMP block that can be read, looking at no more than 64 "mime" blocks. Blocks
// of another content type, empty or oversized ones and failed reads are passed over, so a later
// block can still serve.
QByteArray xmpOf(const heif_image_handle* handle)
{
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, "mime");
    if (count <= 0)
        return {};
    QList<heif_item_id> ids(std::min(count, 64));
    const int n = heif_image_handle_get_list_of_metadata_block_IDs(handle, "mime", ids.data(), int(ids.size()));
    for (int i = 0; i < n; ++i) {
        const char* contentType = heif_image_handle_get_metadata_content_type(handle, ids[i]);
        if (!contentType || std::strcmp(contentType, "application/rdf+xml") != 0)
            continue;
        const size_t size = heif_image_handle_get_metadata_size(handle, ids[i]);
        // The declared size is checked before the buffer is allocated from it.
        if (size == 0 || size > size_t(maxMetadataBytes))
            continue;
        QByteArray data(qsizetype(size), '\0');
        if (heif_image_handle_get_metadata(handle, ids[i], data.data()).code == heif_error_Ok)
            return data;
    }
    return {};
}

// The float range a depth picture's samples span, from the depth
// representation the stream declares, in the keys the XMP form uses.
void addRepresentation(const heif_image_handle* primary, heif_item_id id, AuxiliaryPicture& aux, bool fromXmp)
{
    // From a successful query on, this function owns `info` and frees it on its last line; an
    // early return added in between would leak it.
    const heif_depth_representation_info* info = nullptr;
    if (!heif_image_handle_get_depth_image_representation_info(primary, id, &info) || !info)
        return;
    const auto type = info->depth_representation_type;
    // A kind named by the XMP stands. Otherwise plain Z means depth and any other representation
    // disparity.
    if (!fromXmp)
        aux.kind = type == heif_depth_representation_type_uniform_Z ? AuxiliaryPicture::depth
                                                                    : AuxiliaryPicture::disparity;
    // The XMP range is kept only when both ends are there; with just one of them, both are
    // replaced by the stream's values.
    const bool hasRange = aux.metadata.contains(QStringLiteral("FloatMinValue")) &&
                          aux.metadata.contains(QStringLiteral("FloatMaxValue"));
    double lo = 0, hi = 0;
    bool known = false;
    if (type == heif_depth_representation_type_uniform_Z && info->has_z_near && info->has_z_far) {
        lo = info->z_near;
        hi = info->z_far;
        known = true;
    } else if (type == heif_depth_representation_type_uniform_inverse_Z && info->has_z_near && info->has_z_far &&
               info->z_near > 0 && info->z_far > 0) {
        // Inverting swaps the ends: near 0.5 and far 4 give a range from 0.25 to 2. The branch
        // demands positive distances, which rules out division by zero.
        lo = 1.0 / info->z_far;
        hi = 1.0 / info->z_near;
        known = true;
    } else if (type != heif_depth_representation_type_uniform_Z && info->has_d_min && info->has_d_max) {
        // Reached by disparity forms, and by inverse Z when its near and far distances are missing
        // or not positive.
        lo = info->d_min;
        hi = info->d_max;
        known = true;
    }
    // Infinite or NaN ends are dropped, leaving the metadata as it was.
    if (known && !hasRange && std::isfinite(lo) && std::isfinite(hi)) {
        aux.metadata.insert(QStringLiteral("FloatMinValue"), lo);
        aux.metadata.insert(QStringLiteral("FloatMaxValue"), hi);
    }
    heif_depth_representation_info_free(info);
}

} // namespace

bool isHeif(const QByteArray& file)
{
    if (file.size() < 12 || file.size() > maxFileBytes)
        return false;
    // Only the first 4096 bytes at most are given to the type check, which also keeps the length
    // within an int. A type libheif recognises but does not support counts as not HEIF.
    const int probe = int(std::min<qsizetype>(file.size(), 4096));
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(file.constData()), probe) ==
           heif_filetype_yes_supported;
}

// Decodes no pixels and does not apply sizeAllowed, so a size can be returned for a picture that
// primaryImage refuses.
QSize primaryImageSize(const QByteArray& file)
{
    const Opened opened = open(file);
    if (!opened.primary)
        return {};
    return QSize(heif_image_handle_get_width(opened.primary.get()), heif_image_handle_get_height(opened.primary.get()));
}

QImage primaryImage(const QByteArray& file)
{
    const Opened opened = open(file);
    if (!opened.primary)
        return {};
    // The alpha flag picks the chroma, the bytes per pixel and the QImage format below; the three
    // must agree.
    const bool alpha = heif_image_handle_has_alpha_channel(opened.primary.get());
    const Image image = decode(opened.primary.get(), heif_colorspace_RGB,
                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    if (!image)
        return {};
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int bpp = alpha ? 4 : 3;
    // Rows are copied at w × bpp bytes, so a shorter stride would make the copy run past the
    // plane.
    if (!plane || w <= 0 || h <= 0 || stride < w * bpp)
        return {};
    QImage out(w, h, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (out.isNull())
        return {};
    // Copied row by row because the two strides can differ: an RGB row 5 pixels wide holds 15
    // bytes, which QImage pads to 16.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.scanLine(y), plane + qsizetype(y) * stride, size_t(w) * bpp);
    return out;
}

QByteArray xmpPacket(const QByteArray& file)
{
    const Opened opened = open(file);
    return opened.primary ? xmpOf(opened.primary.get()) : QByteArray();
}

// Depth pictures come first, then the others. Each group has its own cap, so the list can reach
// twice maxAuxiliaryPictures. A picture that cannot be opened or decoded is skipped without losing
// the rest.
QList<AuxiliaryPicture> auxiliaryPictures(const QByteArray& file)
{
    QList<AuxiliaryPicture> out;
    const Opened opened = open(file);
    if (!opened.primary)
        return out;
    // Borrowed from `opened`, which keeps it alive to the end of the function.
    heif_image_handle* primary = opened.primary.get();

    // Depth pictures: what they hold comes from their XMP when it says,
    // otherwise from the depth representation of the stream (disparity
    // unless it declares plain Z), otherwise depth.
    const int depthCount = std::min(heif_image_handle_get_number_of_depth_images(primary), maxAuxiliaryPictures);
    if (depthCount > 0) {
        QList<heif_item_id> ids(depthCount);
        const int n = heif_image_handle_get_list_of_depth_image_IDs(primary, ids.data(), depthCount);
        for (int i = 0; i < n; ++i) {
            heif_image_handle* raw = nullptr;
            if (heif_image_handle_get_depth_image_handle(primary, ids[i], &raw).code != heif_error_Ok || !raw)
                continue;
            // Taking ownership at once releases the handle at the end of each pass.
            const Handle handle(raw);
            AuxiliaryPicture aux;
            aux.metadata = photo_container::xmpProperties(xmpOf(handle.get()));
            const auto named = photo_container::auxiliaryKind(aux.metadata);
            // Only these two kinds are accepted from the XMP of a depth picture; with any other,
            // the stream's representation decides.
            const bool fromXmp = named == AuxiliaryPicture::disparity || named == AuxiliaryPicture::depth;
            aux.kind = fromXmp ? named : AuxiliaryPicture::depth;
            // Also called when the XMP named the kind, since it can still supply a missing value
            // range.
            addRepresentation(primary, ids[i], aux, fromXmp);
            aux.image = greyOf(handle.get());
            if (!aux.image.isNull())
                out.append(aux);
        }
    }

    // Other auxiliary pictures, told apart by their type name or, failing
    // that, by the type their XMP names.
    const int filter = LIBHEIF_AUX_IMAGE_FILTER_OMIT_ALPHA | LIBHEIF_AUX_IMAGE_FILTER_OMIT_DEPTH;
    // The filter leaves out depth pictures, already handled above, and alpha, which primaryImage
    // delivers with the colours.
    const int auxCount = std::min(heif_image_handle_get_number_of_auxiliary_images(primary, filter),
                                  maxAuxiliaryPictures);
    if (auxCount > 0) {
        QList<heif_item_id> ids(auxCount);
        const int n = heif_image_handle_get_list_of_auxiliary_image_IDs(primary, filter, ids.data(), auxCount);
        for (int i = 0; i < n; ++i) {
            heif_image_handle* raw = nullptr;
            if (heif_image_handle_get_auxiliary_image_handle(primary, ids[i], &raw).code != heif_error_Ok || !raw)
                continue;
            const Handle handle(raw);
            AuxiliaryPicture aux;
            aux.metadata = photo_container::xmpProperties(xmpOf(handle.get()));
            const char* type = nullptr;
            if (heif_image_handle_get_auxiliary_type(handle.get(), &type).code == heif_error_Ok && type) {
                // The type string belongs to libheif, so it is converted to a QString before being
                // freed.
                aux.kind = photo_container::auxiliaryKindOfType(QString::fromUtf8(type));
                heif_image_handle_free_auxiliary_types(handle.get(), &type);
            }
            if (aux.kind == AuxiliaryPicture::other)
                aux.kind = photo_container::auxiliaryKind(aux.metadata);
            // A picture still unidentified is dropped here, before the cost of decoding it.
            if (aux.kind == AuxiliaryPicture::other)
                continue;
            aux.image = greyOf(handle.get());
            if (!aux.image.isNull())
                out.append(aux);
        }
    }
    return out;
}

} // namespace heif_container
