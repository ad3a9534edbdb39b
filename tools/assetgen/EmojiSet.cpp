/*
 * Reads a JSON icon set, builds standalone SVG documents from it, rasterises SVG text through
 * librsvg and recolours the resulting pixels. load() fills the icon and alias maps; svg() then
 * resolves a name through find() and wraps the stored body in a document whose viewBox is the
 * icon's own box. renderSvg() is independent of the set and hands a new cairo surface to its
 * caller. recolourToRamp() and inkTheDarks() rewrite a surface in place, going through unpack()
 * and pack() because cairo stores premultiplied channels while the colour arithmetic needs plain
 * ones.
 */
#include "EmojiSet.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Palette.h"
#include "PixelLoop.h"
#include "SourceText.h"

namespace assetgen {
namespace {

double numberOr(const rapidjson::Value& object, const char* key, double fallback) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : fallback;
}

bool boolOr(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

std::string formatNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Un-premultiplied channels of one pixel, 0..255.
struct Pixel {
    double a, r, g, b;
};

// Pixel 0x80404040 has alpha 128 and stored channels of 64, so each comes out as 64 * 255 / 128 =
// 127.5. With alpha 0 the colour stays zero, which avoids dividing by zero.
Pixel unpack(uint32_t p) {
    Pixel out{double(p >> 24), 0, 0, 0};
    if (out.a > 0) {
        out.r = ((p >> 16) & 0xff) * 255.0 / out.a;
        out.g = ((p >> 8) & 0xff) * 255.0 / out.a;
        out.b = (p & 0xff) * 255.0 / out.a;
    }
    return out;
}

uint32_t pack(double a, double r, double g, double b) {
    auto channel = [a](double c) {
        long v = std::lround(std::clamp(c, 0.0, 255.0) * a / 255.0);
        // A premultiplied channel may not exceed its alpha, so the rounded value is capped there.
        return uint32_t(std::clamp(v, 0L, long(a)));
    };
    return (uint32_t(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

}  // namespace

bool EmojiSet::load(const std::string& path, std::string* error) {
    std::string text;
    if (!readFile(path, &text)) {
        *error = "cannot read the emoji set " + path + " (scripts/fetch-emoji.sh installs it)";
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("icons") || !doc["icons"].IsObject()) {
        *error = path + " is not an icon set (no \"icons\" object)";
        return false;
    }
    // Read before the icons, because an icon without its own width or height takes these.
    width_ = numberOr(doc, "width", 16);
    height_ = numberOr(doc, "height", 16);
    for (const auto& m : doc["icons"].GetObject()) {
        if (!m.value.IsObject() || !m.value.HasMember("body") || !m.value["body"].IsString()) continue;
        Icon icon;
        icon.body = m.value["body"].GetString();
        icon.left = numberOr(m.value, "left", 0);
        icon.top = numberOr(m.value, "top", 0);
        icon.width = numberOr(m.value, "width", width_);
        icon.height = numberOr(m.value, "height", height_);
        icon.hFlip = boolOr(m.value, "hFlip");
        icons_[m.name.GetString()] = std::move(icon);
    }
    if (doc.HasMember("aliases") && doc["aliases"].IsObject()) {
        for (const auto& m : doc["aliases"].GetObject()) {
            if (!m.value.IsObject() || !m.value.HasMember("parent") || !m.value["parent"].IsString()) continue;
            aliases_[m.name.GetString()] = {m.value["parent"].GetString(), boolOr(m.value, "hFlip")};
        }
    }
    if (icons_.empty()) {
        *error = path + " holds no pictures";
        return false;
    }
    path_ = path;
    return true;
}

bool EmojiSet::find(const std::string& name, Icon* out) const {
    std::string at = name;
    bool flip = false;
    // The limit ends a cycle of aliases: eight names are looked up, then the search fails.
    for (int hops = 0; hops < 8; ++hops) {
        auto icon = icons_.find(at);
        if (icon != icons_.end()) {
            *out = icon->second;
            // Two mirrors cancel: a flipped alias of a flipped icon comes out unflipped.
            out->hFlip = out->hFlip != flip;
            return true;
        }
        auto alias = aliases_.find(at);
        if (alias == aliases_.end()) return false;
        at = alias->second.first;
        flip = flip != alias->second.second;
    }
    return false;
}

std::string EmojiSet::svg(const std::string& name) const {
    Icon icon;
    if (!find(name, &icon)) return "";
    std::string body = icon.body;
    if (icon.hFlip) {
        // Maps x to 2 * left + width - x, which mirrors the icon inside its own box: with left 4
        // and width 8, the edges 4 and 12 swap.
        body = "<g transform=\"translate(" + formatNumber(2 * icon.left + icon.width) + " 0) scale(-1 1)\">" + body +
               "</g>";
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"" +
           formatNumber(icon.left) + " " + formatNumber(icon.top) + " " + formatNumber(icon.width) + " " +
           formatNumber(icon.height) + "\" width=\"" + formatNumber(icon.width) + "\" height=\"" +
           formatNumber(icon.height) + "\">" + body + "</svg>";
}

cairo_surface_t* renderSvg(const std::string& svg, int size, std::string* error) {
    GError* gerror = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
    if (!handle) {
        *error = gerror ? gerror->message : "librsvg cannot read the picture";
        if (gerror) g_error_free(gerror);
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(size), double(size)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    // Released before the result is checked, so both outcomes free the handle.
    g_object_unref(handle);
    if (!ok) {
        *error = gerror ? gerror->message : "librsvg cannot draw the picture";
        if (gerror) g_error_free(gerror);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return surface;
}

// Spreads the ramp evenly over lightness 0 to 1 and blends between neighbours. With three colours,
// lightness 0.75 gives at = 1.5, halfway between the second and third; at full white i and j both
// stop on the last one. The ramp's own alpha is ignored.
void recolourToRamp(cairo_surface_t* surface, const Rgba* ramp, int count) {
    if (count < 1) return;
    changeVisiblePixels(surface, [&](uint32_t p) {
        Pixel c = unpack(p);
        double light = (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255.0;
        double at = light * (count - 1);
        int i = std::min(int(at), count - 1);
        int j = std::min(i + 1, count - 1);
        double t = at - i;
        const Rgba &a = ramp[i], &b = ramp[j];
        return pack(c.a, (a.r + (b.r - a.r) * t) * 255, (a.g + (b.g - a.g) * t) * 255, (a.b + (b.b - a.b) * t) * 255);
    });
}

void inkTheDarks(cairo_surface_t* surface, const Rgba& ink) {
    constexpr double kDark = 72;  // lighter than this keeps its own colour
    changeVisiblePixels(surface, [&](uint32_t p) {
        Pixel c = unpack(p);
        // This is the brightest channel, so a strong dark blue such as (20, 20, 200) is left
        // alone. A grey of 36 gives t = 0.5, an even mix with the ink, and at 72 the mix has
        // reached the original colour, so there is no visible step.
        double darkest = std::max(c.r, std::max(c.g, c.b));
        if (darkest >= kDark) return p;
        double t = darkest / kDark;  // 0 black: all ink; towards 1: the picture's own colour
        return pack(c.a, ink.r * 255 * (1 - t) + c.r * t, ink.g * 255 * (1 - t) + c.g * t,
                    ink.b * 255 * (1 - t) + c.b * t);
    });
}

}  // namespace assetgen
