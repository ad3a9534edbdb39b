#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/math/Vec2.h"

namespace eng {
class PlistValue;
}

// Body outlines from a physics shape editor's property list, turned into Box2D
// fixtures: a scene makes a body and asks for the fixtures of a named shape.
//
// File: metadata.ptm_ratio (points per metre; every coordinate and radius is
// divided by it), then bodies.<name>.anchorpoint ("{x,y}", as read) and
// bodies.<name>.fixtures, each with friction, density, restitution, isSensor,
// filter_categoryBits/maskBits/groupIndex, userdataCbValue (integer or absent)
// and fixture_type "POLYGON" (polygons: lists of "{x,y}", one fixture each) or
// "CIRCLE" (circle.radius, circle.position); other types add nothing.
class PhysicsLoader {
public:
    static PhysicsLoader* getInstance();

    // Reads a file through the file utilities and adds (or replaces) its bodies.
    // False with one log line naming the file when it cannot be read or a body
    // lacks what it needs; bodies read before the fault are kept.
    bool addShapesWithFile(const std::string& plist);

    // Sets these filter values in every stored fixture of the shape (they stay
    // set for later calls) and creates the fixtures on `body`.
    void addFixturesToBody(b2Body* body, const std::string& name, uint16_t categoryBits, uint16_t maskBits,
                           uint16_t groupIndex);
    void addFixturesToBodyWithFilter(b2Body* body, const std::string& name);

    eng::Vec2 getAnchorPointForShape(const std::string& name) const;  // (0, 0) for an unknown shape
    float getPtmRatio() const { return ptmRatio_; }
    bool hasShape(const std::string& name) const { return bodies_.count(name) != 0; }
    // The stored fixture count of a shape (polygons count one each); 0 when unknown.
    int fixtureCount(const std::string& name) const;

    void reset();  // forgets every shape

    // One fixture of a shape, in file order.
    struct FixtureDef {
        std::unique_ptr<FixtureDef> next;
        b2FixtureDef fixture;               // its shape points into `shape`
        std::unique_ptr<b2Shape> shape;
        int callbackValue = 0;              // "userdataCbValue"; 0 when absent
    };
    struct BodyDef {
        std::unique_ptr<FixtureDef> fixtures;  // the first of the chain
        eng::Vec2 anchorPoint;
    };
    const BodyDef* getBody(const std::string& name) const;  // null when unknown

private:
    PhysicsLoader() = default;
    bool readBody(const std::string& file, const std::string& name, const eng::PlistValue& body);
    void createFixtures(b2Body* body, const std::string& name, const char* caller);

    std::map<std::string, std::unique_ptr<BodyDef>> bodies_;
    float ptmRatio_ = 1.0f;
};
