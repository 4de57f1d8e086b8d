/*
 * Feeds PNG bytes from memory to cairo's stream decoder through a read callback that advances an
 * offset kept in a stack-held cursor.
 */
#include "platform/gdi/PngDecode.h"

#include <cstring>

namespace platform::gdi {
namespace {

struct Reader {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    // The subtraction cannot wrap, because offset never passes size. A request beyond the
    // remaining bytes fails without a partial copy.
    if (reader->size - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

cairo_surface_t* DecodePng(const unsigned char* data, size_t size) {
    Reader reader{data, size, 0};
    return cairo_image_surface_create_from_png_stream(ReadPng, &reader);
}

}  // namespace platform::gdi
