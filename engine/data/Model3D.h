#pragma once
#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/Ref.h"
#include "engine/math/AABB.h"
#include "engine/math/Vec3.h"

namespace eng {

// One corner of a model triangle: a position and texture coordinates with
// (0, 0) at the picture's top-left, as textures store it.
struct ModelVertex {
    Vec3 position;
    float u = 0.0f, v = 0.0f;
};

// A named part of a model: triangles (three vertices each) and their box.
struct Mesh3D {
    std::string name;
    std::vector<ModelVertex> vertices;
    AABB bounds;
};

// A textured 3D model: meshes of triangles and the name of one picture.
//
// Read from Wavefront OBJ files: "v", "vt" and "f" lines (polygons become
// fans; normals are ignored), "o" and "g" start a mesh, and the texture is the
// "map_Kd" of the first material used ("mtllib" next to the model). A face
// naming a missing corner is left out with one log line per file.
class Model3D : public Ref {
public:
    static constexpr size_t kMaxVertices = 1u << 20;  // more is a broken file, not a toy

    static Model3D* createFromObjFile(const std::string& file);
    // `folder` is where "mtllib" files are looked for ("" for the pack root).
    static Model3D* createFromObjText(const std::string& text, const std::string& folder,
                                      const std::string& nameForLog);
    static Model3D* create() { return createWith<Model3D>(); }

    std::vector<Mesh3D>& getMeshes() { return meshes_; }
    const std::vector<Mesh3D>& getMeshes() const { return meshes_; }
    const std::string& getTextureFile() const { return textureFile_; }
    void setTextureFile(const std::string& file) { textureFile_ = file; }
    // Adds a mesh, computing its box.
    void addMesh(const std::string& name, std::vector<ModelVertex> vertices);

protected:
    friend struct Creator;
    Model3D() = default;
    bool init() { return true; }

private:
    std::vector<Mesh3D> meshes_;
    std::string textureFile_;
};

}  // namespace eng
