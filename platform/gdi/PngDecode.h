// Decodes PNG bytes held in memory (resources) into a cairo image surface.
#pragma once

#include <cairo.h>

#include <cstddef>

namespace platform::gdi {

// The caller owns the surface; check cairo_surface_status for a decoding error.
cairo_surface_t* DecodePng(const unsigned char* data, size_t size);

}  // namespace platform::gdi
