/*
 * Loads named body outlines from property lists and stamps them onto Box2D bodies.
 * addShapesWithFile takes the file's scale first and then has readBody turn each entry into a
 * chain of fixture definitions stored by name in bodies_. The addFixtures methods look a name up
 * there and go through createFixtures, so a file must be loaded before its shapes are asked for.
 * The stored chains are templates that can serve many bodies.
 */
#include "framework/physics/PhysicsLoader.h"

#include "engine/base/Log.h"
#include "engine/data/PlistReader.h"
#include "engine/data/PointText.h"

namespace {

constexpr const char* kTag = "PhysicsLoader";

// The template every fixture of one dictionary copies.
struct FixtureProperties {
    float friction = 0, density = 0, restitution = 0;
    bool isSensor = false;
    b2Filter filter;
    int callbackValue = 0;
};

bool readProperties(const eng::PlistValue& entry, FixtureProperties* out, std::string* missing) {
    static const char* const kRequired[] = {"friction",           "density",         "restitution",
                                            "isSensor",           "filter_categoryBits", "filter_maskBits",
                                            "filter_groupIndex", "fixture_type"};
    // The keys are checked before anything is written, so a failure leaves *out untouched and
    // *missing holds the first absent key.
    for (const char* key : kRequired) {
        if (!entry.hasKey(key)) {
            *missing = key;
            return false;
        }
    }
    out->friction = entry.getFloat("friction");
    out->density = entry.getFloat("density");
    out->restitution = entry.getFloat("restitution");
    out->isSensor = entry.getBool("isSensor");
    // The cast keeps the low 16 bits, so a mask of -1 in the file becomes 65535, which matches
    // every category.
    out->filter.categoryBits = static_cast<uint16_t>(entry.getInt("filter_categoryBits"));
    out->filter.maskBits = static_cast<uint16_t>(entry.getInt("filter_maskBits"));
    out->filter.groupIndex = static_cast<int16_t>(entry.getInt("filter_groupIndex"));
    const eng::PlistValue* callback = entry.get("userdataCbValue");
    out->callbackValue = callback && callback->isNumber() ? callback->asInt() : 0;
    return true;
}

std::unique_ptr<PhysicsLoader::FixtureDef> makeFixture(const FixtureProperties& p, std::unique_ptr<b2Shape> shape) {
    auto fixture = std::make_unique<PhysicsLoader::FixtureDef>();
    fixture->shape = std::move(shape);
    // The definition borrows the shape that the same record owns. The shape is on the heap, so
    // moving the record's pointer around leaves this address valid.
    fixture->fixture.shape = fixture->shape.get();
    fixture->fixture.friction = p.friction;
    fixture->fixture.density = p.density;
    fixture->fixture.restitution = p.restitution;
    fixture->fixture.isSensor = p.isSensor;
    fixture->fixture.filter = p.filter;
    fixture->callbackValue = p.callbackValue;
    return fixture;
}

}  // namespace

PhysicsLoader* PhysicsLoader::getInstance() {
    // Built on the first call and kept until the program exits, so callers must not delete it.
    static PhysicsLoader instance;
    return &instance;
}

bool PhysicsLoader::addShapesWithFile(const std::string& plist) {
    eng::PlistValue root;
    if (!eng::PlistReader::parseFile(plist, &root)) return false;  // the reader logged why
    const eng::PlistValue* ratio = root.find("metadata/ptm_ratio");
    // Written as !(x > 0) so that NaN is refused along with zero and negatives; the coordinates
    // are divided by this value.
    if (!ratio || !ratio->isNumber() || !(ratio->asReal() > 0)) {
        eng::logError(kTag, "%s: metadata.ptm_ratio is missing or not a positive number", plist.c_str());
        return false;
    }
    // Must be set before the bodies are read, as readBody divides by it. It holds the ratio of the
    // latest file that had a valid one, even if a body in that file fails afterwards.
    ptmRatio_ = ratio->asFloat();
    const eng::PlistValue* bodies = root.get("bodies");
    if (!bodies || !bodies->isDict()) {
        eng::logError(kTag, "%s: no bodies dictionary", plist.c_str());
        return false;
    }
    for (const auto& [name, body] : bodies->members()) {
        // The first faulty body ends the load, so the bodies after it are not read.
        if (!readBody(plist, name, body)) return false;
    }
    return true;
}

bool PhysicsLoader::readBody(const std::string& file, const std::string& name, const eng::PlistValue& body) {
    // Built aside and stored only at the end, so a faulty body leaves an earlier record of the
    // same name in place.
    auto record = std::make_unique<BodyDef>();
    const auto anchor = eng::pointFromString(body.getString("anchorpoint"));
    if (!anchor) {
        eng::logError(kTag, "%s: body %s has no anchorpoint", file.c_str(), name.c_str());
        return false;
    }
    record->anchorPoint = *anchor;
    const eng::PlistValue* fixtures = body.get("fixtures");
    if (!fixtures || !fixtures->isArray()) {
        eng::logError(kTag, "%s: body %s has no fixtures list", file.c_str(), name.c_str());
        return false;
    }
    // Points at the empty link where the next fixture goes: first the head, then the next field of
    // the last fixture. Appending therefore keeps file order without walking the chain.
    std::unique_ptr<FixtureDef>* tail = &record->fixtures;
    auto append = [&tail](std::unique_ptr<FixtureDef> fixture) {
        *tail = std::move(fixture);
        tail = &(*tail)->next;
    };
    for (const eng::PlistValue& entry : fixtures->items()) {
        FixtureProperties properties;
        std::string missing;
        if (!readProperties(entry, &properties, &missing)) {
            eng::logError(kTag, "%s: a fixture of body %s has no %s", file.c_str(), name.c_str(), missing.c_str());
            return false;
        }
        const std::string type = entry.getString("fixture_type");
        if (type == "POLYGON") {
            const eng::PlistValue* polygons = entry.get("polygons");
            // A missing list counts as an empty one: the entry adds no fixture and the body still
            // loads.
            for (const eng::PlistValue& polygon : polygons ? polygons->items() : std::vector<eng::PlistValue>{}) {
                b2Vec2 points[b2_maxPolygonVertices];
                int count = 0;
                for (const eng::PlistValue& point : polygon.items()) {
                    const auto p = eng::pointFromString(point.asString());
                    // Either condition ends the polygon but keeps the points read so far. The
                    // count is tested before the write, so the array cannot overflow.
                    if (!p || count == b2_maxPolygonVertices) break;  // the editor splits larger ones
                    // With a ratio of 32, the point {64,16} becomes (2, 0.5) metres.
                    points[count++] = b2Vec2(p->x / ptmRatio_, p->y / ptmRatio_);
                }
                // Box2D's Set asserts on fewer than three points, so such a list must not reach
                // it.
                if (count < 3) continue;  // not a polygon: nothing to collide with
                auto shape = std::make_unique<b2PolygonShape>();
                shape->Set(points, count);
                append(makeFixture(properties, std::move(shape)));
            }
        } else if (type == "CIRCLE") {
            const eng::PlistValue* circle = entry.get("circle");
            const auto centre = circle ? eng::pointFromString(circle->getString("position")) : std::nullopt;
            // A missing circle is tested first, so the later conditions never dereference null.
            if (!circle || !circle->hasKey("radius") || !centre) {
                eng::logError(kTag, "%s: a circle of body %s needs circle.radius and circle.position", file.c_str(),
                              name.c_str());
                return false;
            }
            auto shape = std::make_unique<b2CircleShape>();
            shape->m_radius = circle->getFloat("radius") / ptmRatio_;
            shape->m_p = b2Vec2(centre->x / ptmRatio_, centre->y / ptmRatio_);
            append(makeFixture(properties, std::move(shape)));
        }
        // any other type adds nothing
    }
    // Replacing a record destroys the old chain, so a pointer got earlier from getBody for this
    // name is no longer valid.
    bodies_[name] = std::move(record);  // a name read again takes the new record
    return true;
}

void PhysicsLoader::addFixturesToBody(b2Body* body, const std::string& name, uint16_t categoryBits,
                                      uint16_t maskBits, uint16_t groupIndex) {
    auto found = bodies_.find(name);
    if (found != bodies_.end()) {
        for (FixtureDef* f = found->second->fixtures.get(); f; f = f->next.get()) {
            // Box2D copies the filter when a fixture is created, so the values have to be in place
            // before createFixtures runs. Bodies made earlier keep the filter they had.
            f->fixture.filter.categoryBits = categoryBits;
            f->fixture.filter.maskBits = maskBits;
            // 65535 turns into -1 here; fixtures sharing a negative group never collide with each
            // other in Box2D.
            f->fixture.filter.groupIndex = static_cast<int16_t>(groupIndex);
        }
    }
    // An unknown name skipped the loop above and is reported in here; __func__ puts the public
    // method's name in the log line.
    createFixtures(body, name, __func__);
}

void PhysicsLoader::addFixturesToBodyWithFilter(b2Body* body, const std::string& name) {
    createFixtures(body, name, __func__);
}

void PhysicsLoader::createFixtures(b2Body* body, const std::string& name, const char* caller) {
    auto found = bodies_.find(name);
    if (!body || found == bodies_.end()) {
        // The joined string is a temporary that lives until the end of this whole statement, so
        // its c_str() is valid during the log call.
        eng::logError(kTag, "%s: %s", caller, body ? ("no shape named " + name).c_str() : "no body");
        return;
    }
    // CreateFixture clones the shape and copies the settings, so the chain stays owned here and
    // can be used again for the next body.
    for (FixtureDef* f = found->second->fixtures.get(); f; f = f->next.get()) body->CreateFixture(&f->fixture);
}

eng::Vec2 PhysicsLoader::getAnchorPointForShape(const std::string& name) const {
    const BodyDef* body = getBody(name);
    return body ? body->anchorPoint : eng::Vec2();
}

const PhysicsLoader::BodyDef* PhysicsLoader::getBody(const std::string& name) const {
    auto found = bodies_.find(name);
    return found == bodies_.end() ? nullptr : found->second.get();
}

int PhysicsLoader::fixtureCount(const std::string& name) const {
    int count = 0;
    if (const BodyDef* body = getBody(name))
        for (const FixtureDef* f = body->fixtures.get(); f; f = f->next.get()) ++count;
    return count;
}

// Pointers from getBody become invalid, while fixtures already created live on with Box2D's own
// shapes. The ratio is kept.
void PhysicsLoader::reset() { bodies_.clear(); }
