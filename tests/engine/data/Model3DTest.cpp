// Wavefront OBJ models: meshes, fans, indices, boxes and the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/data/Model3D.h"
#include "engine/platform/FileUtils.h"
#include "support/ScratchFolder.h"

namespace {

// Vertex numbers start at 1 and run on across parts, so the flag's -3, -2 and -1 mean vertices 5,
// 6 and 7. Its corners also name a normal although the text has none, and the face must still be
// kept.
const char* kTwoParts = R"(# a box's front and a flag
o front
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
f 1/1 2/2 3/3 4/4
g flag
v 2 0 -5
v 3 0 -5
v 3 2 -5
f -3/1/1 -2/2/1 -1/3/1
)";

TEST(Model3D, ObjPartsBecomeMeshesOfTrianglesWithTheirBoxes) {
    // The test does not release the model itself; this pool stays open for as long as the model is
    // read.
    eng::AutoreleasePool::Scope pool;
    eng::Model3D* model = eng::Model3D::createFromObjText(kTwoParts, "", "two.obj");
    ASSERT_NE(model, nullptr);
    const auto& meshes = model->getMeshes();
    ASSERT_EQ(meshes.size(), 2u);
    struct Case { const char* name; size_t vertices; eng::Vec3 min, max; };
    const Case cases[] = {
        {"front", 6, {-1, -1, 1}, {1, 1, 1}},  // one quad, two triangles
        {"flag", 3, {2, 0, -5}, {3, 2, -5}},   // negative indices count from the last vertex
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(meshes[i].name, cases[i].name);
        // Corners are not shared between triangles, so a quad of four points gives six vertices.
        EXPECT_EQ(meshes[i].vertices.size(), cases[i].vertices);
        EXPECT_EQ(meshes[i].bounds.min, cases[i].min);
        EXPECT_EQ(meshes[i].bounds.max, cases[i].max);
    }
    // Fan order: 1-2-3 then 1-3-4; texture v is flipped to count from the top.
    EXPECT_EQ(meshes[0].vertices[3].position, eng::Vec3(-1, -1, 1));
    // Entries 3 to 5 are the second triangle, made of corners 1, 3 and 4; the last is therefore
    // the quad's fourth point.
    EXPECT_EQ(meshes[0].vertices[5].position, eng::Vec3(-1, 1, 1));
    // The file gives v = 0 for this corner, and counting from the top makes it 1 - 0 = 1. Corner 3
    // has 1 in the file and becomes 0.
    EXPECT_FLOAT_EQ(meshes[0].vertices[0].v, 1.0f);
    EXPECT_FLOAT_EQ(meshes[0].vertices[2].u, 1.0f);
    EXPECT_FLOAT_EQ(meshes[0].vertices[2].v, 0.0f);
}

TEST(Model3D, BrokenFacesAreLeftOutAndNoFacesMeansNoModel) {
    eng::AutoreleasePool::Scope pool;
    struct Case { const char* name; const char* text; size_t meshes; size_t vertices; };
    // The first four texts hold one good face and one bad one, so three vertices mean that just
    // the bad face was dropped. The most negative 64-bit number has no positive counterpart, so it
    // cannot simply be negated to count back.
    const Case cases[] = {
        {"corner past the end", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 9\n", 1, 3},
        {"texture index past the end", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\nf 1/4 2/1 3/1\n", 1, 3},
        {"a face of two corners", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2\n", 1, 3},
        {"the most negative index", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 -9223372036854775808\n", 1, 3},
        {"nothing but points", "v 0 0 0\nv 1 1 1\n", 0, 0},
        {"not a model at all", "\x89PNG garbage", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Model3D* model = eng::Model3D::createFromObjText(c.text, "", c.name);
        ASSERT_EQ(model != nullptr, c.meshes > 0);
        // Null was the expected answer here, so there are no meshes to look at.
        if (!model) continue;
        ASSERT_EQ(model->getMeshes().size(), c.meshes);
        EXPECT_EQ(model->getMeshes()[0].vertices.size(), c.vertices);
    }
    // A missing file ends the same way as a text without faces.
    EXPECT_EQ(eng::Model3D::createFromObjFile("models/missing.obj"), nullptr);
}

TEST(Model3D, ThePictureIsTheFirstUsedMaterialsNextToTheModel) {
    ScratchFolder scratch;
    const std::string folder = scratch.folder();
    ASSERT_FALSE(folder.empty());
    eng::FileUtils::getInstance()->setResourceRoot(folder);
    eng::FileUtils::getInstance()->createDirectory(std::string(folder) + "/models");
    // The library lists plain first, while the model uses painted first, so the test can tell
    // order of use from order of listing.
    std::ofstream(std::string(folder) + "/models/toy.mtl")
        << "newmtl plain\nmap_Kd plain.png\nnewmtl painted\nKd 1 1 1\nmap_Kd painted.png\n";
    std::ofstream(std::string(folder) + "/models/toy.obj")
        << "mtllib toy.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl painted\nf 1 2 3\nusemtl plain\nf 1 3 2\n";
    // The files were written with plain streams, without FileUtils knowing, so anything it
    // remembers about these paths has to go before the model is looked up.
    eng::FileUtils::getInstance()->purgeCachedEntries();
    {
        eng::AutoreleasePool::Scope pool;
        eng::Model3D* model = eng::Model3D::createFromObjFile("models/toy.obj");
        ASSERT_NE(model, nullptr);
        // The picture's name is taken relative to the model's folder, and the result is relative
        // to the resource root.
        EXPECT_EQ(model->getTextureFile(), "models/painted.png");
    }
    eng::FileUtils::getInstance()->resetToDefaults();
}

}  // namespace
