// Cubic Bezier paths, and the property-list files that store them.
#include <cmath>

#include "engine/actions/InstantActions.h"
#include "engine/actions/MoveActions.h"
#include "engine/base/Log.h"
#include "engine/data/PlistReader.h"
#include "engine/data/PlistValue.h"
#include "framework/platform/YRUtils.h"

namespace {

// Computes points on cubic Bezier curves and turns curve files into segments, polylines or move
// actions. readCurveFile loads a list of anchors and a list of curves, where a curve is a row of
// indices into the anchors. preReadBezierPlist replaces the indices by the anchors themselves, and
// readBezierPonitsFromPlist samples its result with getPointVector. readBezierActionPlist works
// from the indices directly. A file that cannot be read gives an empty result, and an index out of
// range is skipped.
eng::Vec2 bezierAt(const eng::Vec2& p0, const eng::Vec2& p1, const eng::Vec2& p2, const eng::Vec2& p3, float t) {
    const float u = 1.0f - t;
    const float a = powf(u, 3), b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = powf(t, 3);
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// One "points" entry: anchor|incoming control|outgoing control.
struct Anchor {
    eng::Vec2 point, incoming, outgoing;
};

// Missing parts are allowed: "A" sets only the point and "A|B" also the incoming control. In the
// second case there is no second bar, and the length passed to substr is so large that it simply
// runs to the end of the text.
Anchor parseAnchor(const std::string& text) {
    Anchor anchor;
    const size_t first = text.find('|');
    const size_t second = first == std::string::npos ? first : text.find('|', first + 1);
    YRUtils::parsePositionString(text.substr(0, first), anchor.point.x, anchor.point.y);
    if (first != std::string::npos)
        YRUtils::parsePositionString(text.substr(first + 1, second - first - 1), anchor.incoming.x, anchor.incoming.y);
    if (second != std::string::npos)
        YRUtils::parsePositionString(text.substr(second + 1), anchor.outgoing.x, anchor.outgoing.y);
    return anchor;
}

struct CurveFile {
    std::vector<Anchor> points;
    std::vector<std::vector<int>> curves;
};

// Appends to out, so it must be given an empty CurveFile. Indices are not checked against the
// points here; that is left to anchorAt.
bool readCurveFile(const std::string& file, CurveFile* out) {
    eng::PlistValue root;
    std::string error;
    if (!eng::PlistReader::parseFile(file, &root, &error)) return false;  // the reader logged it
    const eng::PlistValue* points = root.get("points");
    const eng::PlistValue* curves = root.get("curves");
    if (!points || !curves || !points->isArray() || !curves->isArray()) {
        eng::logWarn("YRUtils", "%s: %s %s", "Bezier file", "needs \"points\" and \"curves\":", file.c_str());
        return false;
    }
    for (const eng::PlistValue& entry : points->items()) out->points.push_back(parseAnchor(entry.asString()));
    for (const eng::PlistValue& entry : curves->items()) {
        std::vector<int> indices;
        std::vector<std::string> parts;
        YRUtils::split(entry.asString(), ",", parts);
        // Empty parts are passed over, so "0,1,,2" gives 0, 1, 2. A part that is not a number
        // becomes 0 and so names the first point.
        for (const std::string& part : parts)
            if (!part.empty()) indices.push_back(std::atoi(part.c_str()));
        out->curves.push_back(indices);
    }
    return true;
}

// The pointer leads into file.points and is valid only while that vector is unchanged.
const Anchor* anchorAt(const CurveFile& file, int index) {
    if (index < 0 || index >= static_cast<int>(file.points.size())) return nullptr;
    return &file.points[static_cast<size_t>(index)];
}

}  // namespace

// Goes over the curve twice, first to estimate its length and then to place the points, which are
// added to what out already holds.
void YRUtils::getPointVector(std::vector<eng::Vec2>& out, const eng::Vec2& p0, const eng::Vec2& p1,
                             const eng::Vec2& p2, const eng::Vec2& p3, int spacing, int samples) {
    // The lower limits prevent a division by zero and make sure at least one distance is measured.
    spacing = std::max(spacing, 1);
    samples = std::max(samples, 2);
    float length = 0.0f;
    eng::Vec2 previous = p0;
    for (int i = 0; i < samples; ++i) {
        const eng::Vec2 point = bezierAt(p0, p1, p2, p3, static_cast<float>(i) / samples);
        length += point.distance(previous);
        previous = point;
    }
    // A length of 100 with spacing 30 gives 3 points, at t = 0, 1/3 and 2/3. They are even in t,
    // not in distance, and p3 is left to the caller. A curve shorter than the spacing gives none.
    const int count = static_cast<int>(length / spacing);
    for (int i = 0; i < count; ++i) out.push_back(bezierAt(p0, p1, p2, p3, static_cast<float>(i) / count));
}

std::vector<std::vector<YRUtils::BezierSegment>> YRUtils::preReadBezierPlist(const std::string& file) {
    std::vector<std::vector<BezierSegment>> result;
    CurveFile data;
    if (!readCurveFile(file, &data)) return result;
    for (const std::vector<int>& curve : data.curves) {
        std::vector<BezierSegment> segments;
        for (int index : curve) {
            const Anchor* anchor = anchorAt(data, index);
            if (!anchor) continue;  // an index past "points" is skipped
            segments.push_back({anchor->point, anchor->incoming, anchor->outgoing});
        }
        // Added even when empty, so positions in the result match those in the file.
        result.push_back(segments);
    }
    return result;
}

std::vector<std::vector<eng::Vec2>> YRUtils::readBezierPonitsFromPlist(const std::string& file, int spacing,
                                                                        int samples) {
    std::vector<std::vector<eng::Vec2>> result;
    for (const std::vector<BezierSegment>& curve : preReadBezierPlist(file)) {
        std::vector<eng::Vec2> polyline;
        // A curve needs two anchors to have a segment; with fewer, an empty polyline keeps its
        // place.
        if (curve.size() >= 2) {
            for (size_t j = 1; j < curve.size(); ++j) {
                getPointVector(polyline, curve[j - 1].endPosition, curve[j - 1].controlPoint2,
                               curve[j].controlPoint1, curve[j].endPosition, spacing, samples);
            }
            // Each segment stops before its end because the next one starts there, which avoids
            // double points; only the final end has to be added.
            polyline.push_back(curve.back().endPosition);
        }
        result.push_back(polyline);
    }
    return result;
}

// The duration applies to each segment, so a curve of three segments takes three times as long
// when its actions run in sequence.
std::vector<std::vector<eng::FiniteTimeAction*>> YRUtils::readBezierActionPlist(const std::string& file,
                                                                              float duration, bool closeLoop) {
    std::vector<std::vector<eng::FiniteTimeAction*>> result;
    CurveFile data;
    // With no points, front() and back() below would be undefined.
    if (!readCurveFile(file, &data) || data.points.empty()) return result;
    for (const std::vector<int>& curve : data.curves) {
        std::vector<eng::FiniteTimeAction*> actions;
        for (size_t k = 0; k < curve.size(); ++k) {
            const int index = curve[k];
            const Anchor* anchor = anchorAt(data, index);
            if (!anchor) continue;
            if (k == 0) {
                // The first entry jumps to the start without taking time.
                actions.push_back(eng::Place::create(anchor->point));
                continue;
            }
            eng::BezierConfig config;
            // The last entry becomes the way back from the last point of the file to its first.
            // With three points, "0,1,2,0" places at 0, moves to 1 and 2, then returns to 0.
            if (closeLoop && k + 1 == curve.size()) {
                config.controlPoint1 = data.points.back().outgoing;
                config.controlPoint2 = data.points.front().incoming;
                config.endPosition = data.points.front().point;
            } else {
                // The neighbour is taken from the order of the points list, not from the curve.
                // Point 0 has none, so its incoming control is used twice.
                const Anchor* before = anchorAt(data, index - 1);
                config.controlPoint1 = before ? before->outgoing : anchor->incoming;
                config.controlPoint2 = anchor->incoming;
                config.endPosition = anchor->point;
            }
            actions.push_back(eng::BezierTo::create(duration, config));
        }
        result.push_back(actions);
    }
    return result;
}
