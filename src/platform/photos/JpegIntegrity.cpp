#include "platform/photos/JpegIntegrity.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace platform {

namespace {

// The error manager: a fatal error, or a warning that means missing or
// corrupt picture data, jumps back to the check with its text.
struct CheckingErrors {
    jpeg_error_mgr manager;
    std::jmp_buf fatal;
    int damage = 0;
    char message[JMSG_LENGTH_MAX];
};

// The warnings of libjpeg that say the picture's data is not all there:
// the file ended, a marker cut a scan's data short, a restart marker is
// missing, or a Huffman or arithmetic code is invalid. Others (such as stray bytes
// before a marker, which some cameras write) leave the picture whole.
bool damagesPicture(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
        return true;
    default:
        return false;
    }
}

void onFatalError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<CheckingErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->fatal, 1);
}

// The first damage found ends the decode: the rest of a cut-short picture
// would only be decoded from made-up data.
void onMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<CheckingErrors*>(info->err);
    if (level >= 0 || !damagesPicture(info->err->msg_code))
        return;
    ++errors->damage;
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->fatal, 1);
}

// What the coefficient buffer of libjpeg takes for the whole picture: every
// component's blocks, rounded up to whole MCUs, 64 coefficients of two bytes.
qint64 fullCoefficientBytes(const jpeg_decompress_struct& info)
{
    qint64 bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const qint64 h = std::max(1, component.h_samp_factor);
        const qint64 v = std::max(1, component.v_samp_factor);
        const qint64 columns = (qint64(component.width_in_blocks) + h - 1) / h * h;
        const qint64 rows = (qint64(component.height_in_blocks) + v - 1) / v * v;
        bytes += columns * rows * DCTSIZE2 * qint64(sizeof(JCOEF));
    }
    return bytes;
}

// What a decode holds for the coefficients: the whole picture when it comes
// in several scans (or is checked in buffered mode), else nothing beyond a band.
qint64 decoderBytes(j_decompress_ptr info, bool buffered)
{
    return buffered || jpeg_has_multiple_scans(info) ? fullCoefficientBytes(*info) : 0;
}

enum class Outcome { intact, damaged, fatal, tooLarge };

// With arithmetic coding libjpeg answers a marker met inside scan data
// with zeros, silently, "until decoding is complete". An encoder may leave
// off the last zero bytes of a scan, so a marker met in its last row of
// blocks is the scan's end; met earlier, the data stopped short. A restart
// marker at the end of a row is where it belongs.
bool arithmeticDataStoppedShort(const jpeg_decompress_struct& info)
{
    const int marker = info.unread_marker;
    return info.arith_code && marker != 0 && !(marker >= 0xD0 && marker <= 0xD7)
           && info.input_iMCU_row < info.total_iMCU_rows;
}

// The decode itself, kept free of objects with destructors: a fatal error
// or damage leaves it through longjmp.
Outcome decodeScans(const unsigned char* data, unsigned long size, long memoryLimit, CheckingErrors& errors,
                    qint64* decoderMemory)
{
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof(info));
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onFatalError;
    errors.manager.emit_message = onMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.fatal)) {
        jpeg_destroy_decompress(&info);
        return errors.damage > 0 ? Outcome::damaged : Outcome::fatal;
    }
    jpeg_create_decompress(&info);
    // Beyond this, libjpeg stops with an error instead of allocating.
    info.mem->max_memory_to_use = memoryLimit;
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Arithmetic-coded data is followed one row of blocks at a time, which
    // takes the buffered mode (and its whole-picture buffer).
    const bool buffered = info.arith_code;
    *decoderMemory = decoderBytes(&info, false);
    if (*decoderMemory > memoryLimit || decoderBytes(&info, buffered) > memoryLimit) {
        jpeg_destroy_decompress(&info);
        return Outcome::tooLarge;
    }
    // Every bit of the entropy-coded data is still read at an eighth of the
    // size; only the transform and the output shrink.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    if (buffered) {
        info.buffered_image = TRUE;
        jpeg_start_decompress(&info);
        for (;;) {
            const int step = jpeg_consume_input(&info);
            if (step == JPEG_REACHED_EOI || step == JPEG_SUSPENDED)
                break;
            if (step == JPEG_ROW_COMPLETED && arithmeticDataStoppedShort(info)) {
                std::snprintf(errors.message, sizeof(errors.message),
                              "a marker inside the scan data after %u of %u rows of blocks",
                              unsigned(info.input_iMCU_row), unsigned(info.total_iMCU_rows));
                jpeg_destroy_decompress(&info);
                return Outcome::damaged;
            }
        }
        jpeg_destroy_decompress(&info);
        return errors.damage == 0 ? Outcome::intact : Outcome::damaged;
    }
    jpeg_start_decompress(&info);
    const JDIMENSION rowBytes = info.output_width * JDIMENSION(info.output_components);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, rowBytes, 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return errors.damage == 0 ? Outcome::intact : Outcome::damaged;
}

// Reads the header alone: the figure of jpegDecoderMemoryBytes.
qint64 headerDecoderBytes(const unsigned char* data, unsigned long size, CheckingErrors& errors)
{
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof(info));
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onFatalError;
    errors.manager.emit_message = [](j_common_ptr, int) {};
    if (setjmp(errors.fatal)) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    const qint64 bytes = decoderBytes(&info, false);
    jpeg_destroy_decompress(&info);
    return bytes;
}

} // namespace

JpegCheck checkJpegScanData(const QByteArray& bytes, int memoryLimitMB, QString* why)
{
    if (bytes.isEmpty())
        return JpegCheck::intact;
    CheckingErrors errors;
    qint64 decoderMemory = 0;
    const long limit = long(memoryLimitMB) * 1024 * 1024;
    const Outcome outcome = decodeScans(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                        static_cast<unsigned long>(bytes.size()), limit, errors, &decoderMemory);
    switch (outcome) {
    case Outcome::intact:
        return JpegCheck::intact;
    case Outcome::tooLarge:
        if (why)
            *why = QStringLiteral("decoding it takes %1 MB, more than the %2 MB allowed")
                       .arg((std::max(decoderMemory, qint64(limit) + 1) + (1 << 20) - 1) >> 20)
                       .arg(memoryLimitMB);
        return JpegCheck::tooLarge;
    case Outcome::damaged:
    case Outcome::fatal:
        break;
    }
    if (why)
        *why = QString::fromLatin1(errors.message);
    return JpegCheck::damaged;
}

qint64 jpegDecoderMemoryBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return -1;
    CheckingErrors errors;
    return headerDecoderBytes(reinterpret_cast<const unsigned char*>(bytes.constData()),
                              static_cast<unsigned long>(bytes.size()), errors);
}

} // namespace platform
