#include "platform/photos/JpegIntegrity.h"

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

// The decode itself, kept free of objects with destructors: a fatal error
// or damage leaves it through longjmp. Answers 1 when intact, 0 when
// damaged, -1 on a fatal error and 2 when the picture is too large to check.
int decodeScans(const unsigned char* data, unsigned long size, long memoryLimit, CheckingErrors& errors)
{
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof(info));
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onFatalError;
    errors.manager.emit_message = onMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.fatal)) {
        jpeg_destroy_decompress(&info);
        return errors.damage > 0 ? 0 : -1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // A progressive picture keeps every coefficient until its last scan:
    // two bytes for each of its samples. A sequential one is decoded a
    // band of rows at a time.
    const double coefficients = double(info.image_width) * info.image_height * info.num_components * 2.0;
    if (info.progressive_mode && coefficients > double(memoryLimit)) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    // Every bit of the entropy-coded data is still read at an eighth of the
    // size; only the transform and the output shrink.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    const JDIMENSION rowBytes = info.output_width * JDIMENSION(info.output_components);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, rowBytes, 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return errors.damage == 0 ? 1 : 0;
}

} // namespace

bool jpegScanDataIsIntact(const QByteArray& bytes, int memoryLimitMB, QString* why)
{
    if (bytes.isEmpty())
        return true;
    CheckingErrors errors;
    const int result = decodeScans(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   static_cast<unsigned long>(bytes.size()), long(memoryLimitMB) * 1024 * 1024,
                                   errors);
    if (result == 1 || result == 2)
        return true;
    if (why)
        *why = QString::fromLatin1(errors.message);
    return false;
}

} // namespace platform
