/*
 * Gives code that recolours pixels direct access to a cairo image's memory, with the flush before
 * and the dirty mark after that cairo needs around such access.
 */
#pragma once
#include <cairo.h>

#include <cstdint>

namespace assetgen {

// Replaces every visible premultiplied ARGB pixel with change(pixel), in place.
template <typename F>
void changeVisiblePixels(cairo_surface_t* surface, F change) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    for (int y = 0; y < h; ++y) {
        // Rows lie stride bytes apart, which may be more than width * 4, so the offset is added in
        // bytes before the cast.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            if ((row[x] >> 24) != 0) row[x] = change(row[x]);
        }
    }
    cairo_surface_mark_dirty(surface);
}

}  // namespace assetgen
