/*
 * Builds a model from OBJ text in one pass over its lines. Positions and texture coordinates
 * gather in lists for the whole file, faces are cut into triangles in the current vertex list, and
 * each object or group line closes that list into a mesh. The material file is read last, once
 * there is geometry to put a picture on. Bad faces and missing materials are logged and the rest
 * is kept; an unreadable file, too many vertices or no faces give null.
 */
#include "engine/data/Model3D.h"

#include <cstdlib>
#include <sstream>
#include <tuple>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {

namespace {

constexpr const char* kTag = "Model3D";

// Keeps the trailing slash so that names can be appended directly: "toys/car.obj" gives "toys/",
// and "car.obj" gives an empty string.
std::string folderOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

// The picture of material `wanted` (or of the first one) in a .mtl text.
std::string textureInMaterials(const std::string& text, const std::string& wanted) {
    std::istringstream lines(text);
    std::string line, current, first;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "newmtl") {
            words >> current;
        } else if (key == "map_Kd") {
            std::string file;
            std::getline(words >> std::ws, file);
            while (!file.empty() && (file.back() == '\r' || file.back() == ' ')) file.pop_back();
            if (current == wanted) return file;
            if (first.empty()) first = file;
        }
    }
    // The first picture stands in only when no material was asked for. A named material that is
    // absent or has no picture gives an empty name.
    return wanted.empty() ? first : "";
}

// An OBJ index (1-based, or negative from the end) to 0-based; -1 when out of range.
long resolve(long index, size_t count) {
    // With 8 entries read so far, 8 and -1 both give 7 and -8 gives 0, while 0, 9 and -9 give -1.
    // Text that is not a number is refused too, since strtol turns it into 0.
    if (index > 0 && size_t(index) <= count) return index - 1;
    if (index < 0 && size_t(-index) <= count) return long(count) + index;
    return -1;
}

}  // namespace

void Model3D::addMesh(const std::string& name, std::vector<ModelVertex> vertices) {
    Mesh3D mesh;
    mesh.name = name;
    mesh.vertices = std::move(vertices);
    for (const ModelVertex& v : mesh.vertices) mesh.bounds.add(v.position);
    meshes_.push_back(std::move(mesh));
}

Model3D* Model3D::createFromObjFile(const std::string& file) {
    std::string text;
    if (!FileUtils::getInstance()->getStringFromFile(file, &text)) {
        logWarn(kTag, "%s missing; no model", file.c_str());
        return nullptr;
    }
    return createFromObjText(text, folderOf(file), file);
}

Model3D* Model3D::createFromObjText(const std::string& text, const std::string& folder,
                                    const std::string& nameForLog) {
    Model3D* model = create();
    std::vector<Vec3> positions;
    std::vector<std::pair<float, float>> uvs;
    std::string meshName, materialFile, material;
    bool materialChosen = false;
    std::vector<ModelVertex> current;
    size_t total = 0, badFaces = 0;
    // Must run before meshName changes, or the gathered faces would take the next mesh's name. An
    // empty list adds nothing, so an object line directly followed by a group line makes no empty
    // mesh.
    auto closeMesh = [&] {
        if (!current.empty()) model->addMesh(meshName, std::move(current));
        current.clear();
    };

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "v") {
            Vec3 p;
            words >> p.x >> p.y >> p.z;
            positions.push_back(p);
        } else if (key == "vt") {
            float u = 0.0f, v = 0.0f;
            words >> u >> v;
            uvs.emplace_back(u, 1.0f - v);  // OBJ counts v from the bottom
        } else if (key == "o" || key == "g") {
            closeMesh();
            std::getline(words >> std::ws, meshName);
            while (!meshName.empty() && meshName.back() == '\r') meshName.pop_back();
        } else if (key == "mtllib") {
            words >> materialFile;
        } else if (key == "usemtl" && !materialChosen) {
            words >> material;
            materialChosen = true;
        } else if (key == "f") {
            std::vector<ModelVertex> corners;
            bool broken = false;
            std::string corner;
            while (words >> corner) {
                const long p = resolve(std::strtol(corner.c_str(), nullptr, 10), positions.size());
                const size_t slash = corner.find('/');
                long t = -2;  // no texture coordinate given
                // In "5//7" the texture field is empty, so t stays -2 as it does for plain "5",
                // and the corner keeps u and v at 0. A t of -1 is different: an index was given
                // but points at nothing, which breaks the face.
                if (slash != std::string::npos && slash + 1 < corner.size() && corner[slash + 1] != '/')
                    t = resolve(std::strtol(corner.c_str() + slash + 1, nullptr, 10), uvs.size());
                if (p < 0 || t == -1) {
                    broken = true;
                    break;
                }
                ModelVertex v;
                v.position = positions[size_t(p)];
                if (t >= 0) std::tie(v.u, v.v) = uvs[size_t(t)];
                corners.push_back(v);
            }
            if (broken || corners.size() < 3) {
                ++badFaces;
                continue;
            }
            // A polygon of n corners makes n - 2 triangles, so a quad adds 6 vertices. Counting
            // before they are added keeps the lists within the limit.
            total += (corners.size() - 2) * 3;
            if (total > kMaxVertices) {
                logWarn(kTag, "%s has more than %zu vertices; no model", nameForLog.c_str(), kMaxVertices);
                return nullptr;
            }
            // Every triangle starts at the first corner: corners 0 1 2 3 become 0 1 2 and 0 2 3,
            // which keeps the winding order.
            for (size_t i = 1; i + 1 < corners.size(); ++i) {
                current.push_back(corners[0]);
                current.push_back(corners[i]);
                current.push_back(corners[i + 1]);
            }
        }
    }
    // The last mesh has no later object or group line to close it.
    closeMesh();
    if (badFaces > 0)
        logWarn(kTag, "%s: %zu faces name missing corners; left out", nameForLog.c_str(), badFaces);
    if (model->meshes_.empty()) {
        logWarn(kTag, "%s has no faces; no model", nameForLog.c_str());
        return nullptr;
    }
    if (!materialFile.empty()) {
        std::string materials;
        if (FileUtils::getInstance()->getStringFromFile(folder + materialFile, &materials)) {
            const std::string picture = textureInMaterials(materials, material);
            if (!picture.empty()) model->textureFile_ = folder + picture;
        } else {
            logWarn(kTag, "%s: materials %s missing; no texture", nameForLog.c_str(), materialFile.c_str());
        }
    }
    return model;
}

}  // namespace eng
