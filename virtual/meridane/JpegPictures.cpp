/*
 * Converts between JPEG bytes and QImage through libjpeg's memory source and destination. Each
 * public function zeroes a libjpeg struct and hands it to a helper, which installs an error
 * manager whose exit jumps back to a setjmp point inside that helper. As a result, a libjpeg fault
 * becomes a false return instead of ending the process. Decoding asks libjpeg for RGB output into
 * an RGB888 image. Encoding first converts the image to RGB888, and the buffer libjpeg fills is
 * freed however the helper returns.
 */
#include "virtual/meridane/JpegPictures.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace Meridane {

namespace {

// libjpeg ends the process on a fault unless its error exit jumps back to the caller.
struct TJpegError
{
    // The manager comes first, so the pointer libjpeg keeps in err can be cast back to the whole
    // struct in leaveJpeg.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leaveJpeg(j_common_ptr info)
{
    // Returns to the setjmp of the helper that installed this manager; the value 1 makes that
    // setjmp report a fault.
    std::longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1);
}

// A damaged picture is no reason to write to the terminal.
void keepQuiet(j_common_ptr, int) {}

// The decoder's libjpeg calls, kept apart from anything with a destructor, so that the
// jump out of them skips nothing.
bool readScanlines(jpeg_decompress_struct& info, const QByteArray& bytes, QImage& image)
{
    TJpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = leaveJpeg;
    error.manager.emit_message = keepQuiet;
    // Zero on the first pass; after a jump the struct is destroyed here and the helper reports
    // failure.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Three bytes per pixel in RGB order, as the RGB888 rows below expect.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    // A size QImage cannot allocate takes the same exit as a libjpeg fault.
    if (image.isNull())
        leaveJpeg(reinterpret_cast<j_common_ptr>(&info));
    // One row per call, written straight into the image's scan line; output_scanline advances with
    // each call.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool writeScanlines(jpeg_compress_struct& info, const QImage& rgb, int quality, unsigned char*& buffer,
                    unsigned long& size)
{
    TJpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = leaveJpeg;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so they must follow it, and the quality must follow
    // them, because jpeg_set_defaults resets it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const; it only reads the row.
        JSAMPROW row = const_cast<uchar*>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QImage decodeJpeg(const QByteArray& bytes)
{
    QImage image;
    jpeg_decompress_struct info{};
    // Empty input never reaches libjpeg.
    const bool read = !bytes.isEmpty() && readScanlines(info, bytes, image);
    // A failed read may leave a half-filled image, which is dropped here.
    return read ? image : QImage();
}

QByteArray encodeJpeg(const QImage& image, int quality)
{
    if (image.isNull())
        return {};
    // Gives the three-byte RGB rows that writeScanlines declares to libjpeg.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool written = writeScanlines(info, rgb, quality, buffer, size);
    QByteArray bytes;
    // The bytes are copied out before the libjpeg buffer is freed.
    if (written)
        bytes = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    // The buffer is null or allocated by libjpeg; free accepts either, on success and on failure.
    std::free(buffer);
    return bytes;
}

} // namespace Meridane
