/*
 * Writes shape files into a scratch folder, loads them through the shared PhysicsLoader and
 * compares the resulting Box2D fixtures with the numbers in the XML. One embedded export, kShapes,
 * is the base; tests that need an odd or broken file cut or replace pieces of that text before
 * writing it. Loaded bodies and filter values stay in the loader between calls, so the fixture
 * resets it before and after a test. The last test is separate and counts the triangles that debug
 * drawing makes from a world.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/nodes/DrawNode.h"
#include "engine/platform/FileUtils.h"
#include "framework/physics/GLESDebugDraw.h"
#include "framework/physics/PhysicsLoader.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace {

// A shape editor's export: "rock" has one POLYGON fixture of three polygons
// and one CIRCLE; "ghost" has a fixture of a type nobody knows.
const char* const kShapes = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>metadata</key><dict><key>format</key><integer>1</integer><key>ptm_ratio</key><real>32</real></dict>
  <key>bodies</key><dict>
    <key>rock</key><dict>
      <key>anchorpoint</key><string>{ 0.5,0.25 }</string>
      <key>fixtures</key><array>
        <dict>
          <key>density</key><real>2</real><key>friction</key><real>0.5</real><key>restitution</key><real>0.1</real>
          <key>filter_categoryBits</key><integer>1</integer><key>filter_maskBits</key><integer>65535</integer>
          <key>filter_groupIndex</key><integer>-2</integer><key>isSensor</key><false/>
          <key>userdataCbValue</key><integer>7</integer>
          <key>fixture_type</key><string>POLYGON</string>
          <key>polygons</key><array>
            <array><string>{0,0}</string><string>{64,0}</string><string>{64,32}</string></array>
            <array><string>{0,0}</string><string>{32,64}</string><string>{-32,32}</string></array>
            <array><string>{0,0}</string><string>{-64,0}</string><string>{-64,-32}</string><string>{0,-32}</string></array>
          </array>
        </dict>
        <dict>
          <key>density</key><real>1</real><key>friction</key><real>0.2</real><key>restitution</key><real>0</real>
          <key>filter_categoryBits</key><integer>2</integer><key>filter_maskBits</key><integer>4</integer>
          <key>filter_groupIndex</key><integer>0</integer><key>isSensor</key><true/>
          <key>fixture_type</key><string>CIRCLE</string>
          <key>circle</key><dict><key>radius</key><real>16</real><key>position</key><string>{32,64}</string></dict>
        </dict>
      </array>
    </dict>
    <key>ghost</key><dict>
      <key>anchorpoint</key><string>{0,0}</string>
      <key>fixtures</key><array><dict>
          <key>density</key><real>1</real><key>friction</key><real>0</real><key>restitution</key><real>0</real>
          <key>filter_categoryBits</key><integer>1</integer><key>filter_maskBits</key><integer>1</integer>
          <key>filter_groupIndex</key><integer>0</integer><key>isSensor</key><false/>
          <key>fixture_type</key><string>SPLINE</string>
      </dict></array>
    </dict>
  </dict>
</dict></plist>)";

class PhysicsLoaderTest : public ::testing::Test {
protected:
    // The folder is checked first, as an empty one would make the file root meaningless. The
    // loader is a single shared instance, so bodies left by an earlier test would otherwise still
    // be there.
    void SetUp() override {
        ASSERT_FALSE(folder.empty());
        eng::FileUtils::getInstance()->setResourceRoot(folder);
        loader()->reset();
    }
    // The file root is shared too and must not go on pointing at this test's folder.
    void TearDown() override {
        loader()->reset();
        eng::FileUtils::getInstance()->resetToDefaults();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is fully
    // written before the loader reads it.
    void writeFile(const std::string& name, const std::string& text) { std::ofstream(folder + "/" + name) << text; }
    PhysicsLoader* loader() { return PhysicsLoader::getInstance(); }

    // Must stay declared before `folder`, which is initialised from it; members are built in
    // declaration order.
    ScratchFolder scratch;
    const std::string folder = scratch.folder();
};

TEST_F(PhysicsLoaderTest, EachPolygonIsAFixtureAndEveryValueIsInMetres) {
    writeFile("shapes.plist", kShapes);
    ASSERT_TRUE(loader()->addShapesWithFile("shapes.plist"));
    EXPECT_FLOAT_EQ(loader()->getPtmRatio(), 32.0f);
    // The anchor point is a fraction, not a length, so it is not divided by the ratio. Its text
    // also has spaces inside the braces, which the parser has to accept.
    EXPECT_EQ(loader()->getAnchorPointForShape("rock"), eng::Vec2(0.5f, 0.25f));
    ASSERT_EQ(loader()->fixtureCount("rock"), 4);  // three polygons and the circle
    EXPECT_EQ(loader()->fixtureCount("ghost"), 0);  // an unknown type adds nothing

    // Fixtures form a linked list in file order. The loop below advances f past the three
    // polygons, which leaves it on the circle for the checks after it.
    const PhysicsLoader::FixtureDef* f = loader()->getBody("rock")->fixtures.get();
    const int vertexCounts[] = {3, 3, 4};
    for (int i = 0; i < 3; ++i, f = f->next.get()) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(f->fixture.friction, 0.5f);
        EXPECT_FLOAT_EQ(f->fixture.density, 2.0f);
        EXPECT_FLOAT_EQ(f->fixture.restitution, 0.1f);
        EXPECT_EQ(f->fixture.filter.groupIndex, -2);
        EXPECT_EQ(f->fixture.filter.maskBits, 0xFFFF);
        // The values of a POLYGON entry are repeated on the fixtures of all three of its polygons,
        // the callback value included.
        EXPECT_EQ(f->callbackValue, 7);
        EXPECT_FALSE(f->fixture.isSensor);
        ASSERT_EQ(f->shape->GetType(), b2Shape::e_polygon);
        EXPECT_EQ(static_cast<b2PolygonShape*>(f->shape.get())->m_count, vertexCounts[i]);
    }
    ASSERT_EQ(f->shape->GetType(), b2Shape::e_circle);
    const auto* circle = static_cast<b2CircleShape*>(f->shape.get());
    // Lengths are divided by the 32 points per metre: radius 16 becomes 0.5 and the centre (32,
    // 64) becomes (1, 2).
    EXPECT_FLOAT_EQ(circle->m_radius, 0.5f);
    EXPECT_FLOAT_EQ(circle->m_p.x, 1.0f);
    EXPECT_FLOAT_EQ(circle->m_p.y, 2.0f);
    EXPECT_TRUE(f->fixture.isSensor);
    EXPECT_EQ(f->callbackValue, 0);  // no userdataCbValue
    // the polygon in metres: (64, 32) points is (2, 1)
    const auto* first = static_cast<b2PolygonShape*>(loader()->getBody("rock")->fixtures->shape.get());
    // Searches all the corners because Box2D builds a convex hull and may store them in another
    // order than the file.
    bool found = false;
    for (int i = 0; i < first->m_count; ++i) found |= first->m_vertices[i] == b2Vec2(2.0f, 1.0f);
    EXPECT_TRUE(found);
}

TEST_F(PhysicsLoaderTest, NewFilterValuesStayForLaterBodies) {
    writeFile("shapes.plist", kShapes);
    ASSERT_TRUE(loader()->addShapesWithFile("shapes.plist"));
    b2World world(b2Vec2(0, -10));
    b2BodyDef def;
    b2Body* first = world.CreateBody(&def);
    b2Body* second = world.CreateBody(&def);
    // Category 8, mask 16 and group 3 go on the first body and also replace the loader's stored
    // filters, so the second call, which passes none, gets them as well.
    loader()->addFixturesToBody(first, "rock", 8, 16, 3);
    loader()->addFixturesToBodyWithFilter(second, "rock");
    int fixtures = 0;
    // The fixtures are counted as well, since the checks inside the loop would pass on a body that
    // got none.
    for (b2Fixture* f = second->GetFixtureList(); f; f = f->GetNext(), ++fixtures) {
        EXPECT_EQ(f->GetFilterData().categoryBits, 8);
        EXPECT_EQ(f->GetFilterData().maskBits, 16);
        EXPECT_EQ(f->GetFilterData().groupIndex, 3);
    }
    EXPECT_EQ(fixtures, 4);
}

TEST_F(PhysicsLoaderTest, ASecondFileReplacesABodyOfTheSameName) {
    writeFile("shapes.plist", kShapes);
    std::string smaller = kShapes;
    const size_t cut = smaller.find("<array><string>{0,0}</string><string>{32,64}");
    // Finds the close of the third polygon from its last point; 8 is the length of "</array>", so
    // the cut covers the second and third polygons whole.
    const size_t end = smaller.find("</array>", smaller.find("{0,-32}")) + 8;
    smaller.erase(cut, end - cut);  // only the first polygon is left
    writeFile("smaller.plist", smaller);
    ASSERT_TRUE(loader()->addShapesWithFile("shapes.plist"));
    ASSERT_TRUE(loader()->addShapesWithFile("smaller.plist"));
    // One polygon and the circle. Had the second file been added to the first body, there would be
    // 4 + 2 = 6.
    EXPECT_EQ(loader()->fixtureCount("rock"), 2);
}

TEST_F(PhysicsLoaderTest, PolygonsBox2DCannotMakeAreLeftOutNotFatal) {
    // Box2D asserts (ending the game) on these; the rock's other fixtures stay.
    const struct {
        const char* name;
        const char* points;
    } kCases[] = {
        {"three in a line", "<string>{0,0}</string><string>{32,0}</string><string>{64,0}</string>"},
        {"welded into one", "<string>{0,0}</string><string>{0.01,0}</string><string>{0,0.01}</string>"},
        {"beyond any world", "<string>{0,0}</string><string>{1e30,0}</string><string>{0,1e30}</string>"},
    };
    // At 32 points per metre, 0.01 points is about 0.0003 metres, close enough for Box2D to merge
    // the corners, and 1e30 points is about 3e28 metres, whose square overflows a float.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string text = kShapes;
        const std::string first = "<array><string>{0,0}</string><string>{64,0}</string><string>{64,32}</string></array>";
        text.replace(text.find(first), first.size(), std::string("<array>") + c.points + "</array>");
        writeFile("odd.plist", text);
        // Drops the previous case's rock, so the count below can come from this file alone.
        loader()->reset();
        testing_support::LogCapture log;
        ASSERT_TRUE(loader()->addShapesWithFile("odd.plist"));
        EXPECT_EQ(loader()->fixtureCount("rock"), 3);  // two polygons and the circle
        // The polygon left out is reported once, with the name of its file.
        EXPECT_EQ(log.count("odd.plist"), 1u);
        b2World world(b2Vec2(0, -10));
        b2BodyDef def;
        // A dynamic body takes its mass from its fixtures, and stepping the world then puts the
        // shapes that were kept to use.
        def.type = b2_dynamicBody;
        b2Body* body = world.CreateBody(&def);
        loader()->addFixturesToBodyWithFilter(body, "rock");
        world.Step(1.0f / 60, 4, 2);
    }
}

TEST_F(PhysicsLoaderTest, BrokenFilesAreRefusedNamingTheFile) {
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    };
    std::string noFriction = kShapes;
    // 35 is the length of the key and its value together, here and for the ratio below. A wrong
    // length would damage the XML itself, and the file would be refused for another reason than
    // the one tested. If the searched text changes in kShapes, erase throws, because find returns
    // npos.
    noFriction.erase(noFriction.find("<key>friction</key><real>0.5</real>"), 35);
    std::string noRatio = kShapes;
    noRatio.erase(noRatio.find("<key>ptm_ratio</key><real>32</real>"), 35);
    const Case cases[] = {
        {"a fixture without friction", noFriction, "has no friction"},
        {"no points per metre", noRatio, "ptm_ratio"},
        {"not a property list", "hello", "broken.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same name is used in all cases; opening the stream empties the file first.
        writeFile("broken.plist", c.text);
        testing_support::LogCapture log;
        EXPECT_FALSE(loader()->addShapesWithFile("broken.plist"));
        EXPECT_TRUE(log.contains(c.logged)) << log.lines().size();
    }
}

TEST(GLESDebugDraw, AWorldsShapesAreDrawnScaledToPoints) {
    b2World world(b2Vec2(0, 0));
    b2BodyDef def;
    def.position.Set(2, 1);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    // SetAsBox takes half sizes, so this box is one metre wide, or 32 points when drawn.
    box.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&box, 1.0f);
    GLESDebugDraw draw(32.0f);
    // Box2D's draw object starts with no flags set and would draw nothing; this asks for shapes
    // and leaves out joints, boxes and the rest.
    draw.SetFlags(b2Draw::e_shapeBit);
    world.SetDebugDraw(&draw);
    world.DebugDraw();
    // a filled box: two fan triangles, and four outline segments of two triangles
    EXPECT_EQ(draw.getDrawNode()->getTriangleCount(), 10u);
}

}  // namespace
