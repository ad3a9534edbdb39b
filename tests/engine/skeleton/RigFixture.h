/*
 * Supplies a small atlas and skeleton as text, with helpers that parse them, for tests to share.
 * makeAtlas comes first; its result, or null, goes to makeData, which links attachments to the
 * atlas's regions. Those links are plain pointers, so the atlas has to stay alive as long as the
 * data is used. Neither helper reports why parsing failed: the result is null and the caller must
 * check it. Tests rely on the numbers and on the order of bones and slots, so an edit here can
 * change what they expect.
 */
#pragma once
#include <memory>
#include <string>

#include "engine/skeleton/ImageAtlas.h"
#include "engine/skeleton/RigReader.h"

// A small skeleton written by hand, with numbers chosen so world transforms
// can be worked out on paper:
//   root ─ body (10, 20), rotated 90, scaleX 2
//            ├ arm  x 5                      (inherits everything)
//            ├ head x 5, inheritRotation off  (2.x flag)
//            ├ hat  x 5, inheritScale off     (2.x flag)
//            └ tail x 5, transform onlyTranslation (3.x)
namespace rig_fixture {

// On the 64 by 64 page, "arm" fills x 0 to 32 and y 32 to 64, so its uvs run from 0 to 0.5 across
// and 0.5 to 1 down. "face_red" is the one turned region; being square, it takes the same space
// either way.
inline const char* kAtlas =
    "\n"
    "page.png\n"
    "size: 64,64\n"
    "format: RGBA8888\n"
    "filter: Linear,Linear\n"
    "repeat: none\n"
    "torso\n"
    "  rotate: false\n"
    "  xy: 0, 0\n"
    "  size: 20, 10\n"
    "  orig: 20, 10\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "arm\n"
    "  rotate: false\n"
    "  xy: 0, 32\n"
    "  size: 32, 32\n"
    "  orig: 32, 32\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "face_red\n"
    "  rotate: true\n"
    "  xy: 32, 0\n"
    "  size: 8, 8\n"
    "  orig: 8, 8\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "face_blue\n"
    "  rotate: false\n"
    "  xy: 48, 0\n"
    "  size: 8, 8\n"
    "  orig: 8, 8\n"
    "  offset: 0, 0\n"
    "  index: -1\n";

// Array positions become indices: root is bone 0 and arm bone 2; bodySlot is slot 0 and boxSlot
// slot 3. Weighted vertices read as a bone count, then bone, x, y and weight for each, so "2, 2,
// 10, 0, 0.5, 0, 10, 0, 0.5" ties one vertex half to arm and half to root. With body turned 90 and
// stretched by 2, the arm's x of 5 becomes 10 upwards, which puts it at (10, 30) in the world.
inline const char* kJson = R"({
  "skeleton": { "hash": "h4sh", "spine": "3.6.53", "width": 40, "height": 50 },
  "bones": [
    { "name": "root" },
    { "name": "body", "parent": "root", "x": 10, "y": 20, "rotation": 90, "scaleX": 2 },
    { "name": "arm", "parent": "body", "x": 5, "length": 10 },
    { "name": "head", "parent": "body", "x": 5, "inheritRotation": false },
    { "name": "hat", "parent": "body", "x": 5, "inheritScale": false },
    { "name": "tail", "parent": "body", "x": 5, "transform": "onlyTranslation" }
  ],
  "slots": [
    { "name": "bodySlot", "bone": "body", "color": "ff8000cc", "attachment": "torso" },
    { "name": "armSlot", "bone": "arm", "attachment": "arm", "blend": "additive" },
    { "name": "headSlot", "bone": "head", "attachment": "face", "blend": "screen" },
    { "name": "boxSlot", "bone": "root", "attachment": "hitbox", "blend": "multiply" }
  ],
  "skins": {
    "default": {
      "bodySlot": { "torso": { "x": 0, "y": 0, "width": 20, "height": 10 } },
      "armSlot": { "arm": { "type": "mesh", "uvs": [0, 1, 1, 1, 1, 0],
                            "triangles": [0, 1, 2], "vertices": [0, 0, 10, 0, 10, 10], "hull": 3,
                            "width": 32, "height": 32 } },
      "boxSlot": { "hitbox": { "type": "boundingbox", "vertexCount": 3,
                               "vertices": [0, 0, 4, 0, 0, 4] } }
    },
    "red": {
      "headSlot": { "face": { "path": "face_red", "width": 8, "height": 8 } },
      "armSlot": { "arm": { "type": "skinnedmesh", "uvs": [0, 1, 1, 1, 1, 0],
                            "triangles": [0, 1, 2],
                            "vertices": [1, 2, 0, 0, 1,
                                         2, 2, 10, 0, 0.5, 0, 10, 0, 0.5,
                                         1, 0, 10, 10, 1] } }
    },
    "blue": {
      "headSlot": { "face": { "path": "face_blue", "width": 8, "height": 8 } }
    }
  },
  "events": { "step": { "int": 7, "string": "left" }, "shout": {} },
  "animations": {
    "move": {
      "bones": {
        "body": {
          "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 90 } ],
          "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 1, "x": 10, "y": 0 } ],
          "scale": [ { "time": 0, "x": 1, "y": 1 }, { "time": 2, "x": 2, "y": 3 } ]
        }
      }
    },
    "curvy": {
      "bones": {
        "arm": {
          "rotate": [ { "time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 0.5] }, { "time": 1, "angle": 100 } ],
          "translate": [ { "time": 0, "x": 0, "y": 0, "curve": "stepped" }, { "time": 1, "x": 10, "y": 4 } ],
          "scale": [ { "x": 1, "y": 1, "curve": 0.25, "c2": 0, "c3": 0.75, "c4": 0.5 }, { "time": 1, "x": 2, "y": 2 } ],
          "shear": [ { "time": 0, "x": 0, "y": 0 }, { "time": 1, "x": 20, "y": 0 } ]
        }
      }
    },
    "spinA": { "bones": { "body": { "rotate": [ { "time": 0, "angle": 90 }, { "time": 1, "angle": 90 } ] } } },
    "spinB": { "bones": { "body": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 0 } ] } } },
    "walk": {
      "slots": {
        "bodySlot": { "color": [ { "time": 0, "color": "ffffffff" }, { "time": 1, "color": "00000000" } ] },
        "headSlot": { "attachment": [ { "time": 0.5, "name": null } ] }
      },
      "events": [ { "time": 0.75, "name": "step" }, { "time": 0.25, "name": "step", "int": 3 } ],
      "drawOrder": [ { "time": 0.5, "offsets": [ { "slot": "bodySlot", "offset": 2 } ] } ]
    },
    "short": { "events": [ { "time": 0.2, "name": "shout" } ],
               "bones": { "arm": { "rotate": [ { "time": 0.5, "angle": 10 } ] } } }
  }
})";

inline std::unique_ptr<eng::skel::ImageAtlas> makeAtlas() {
    std::string error;
    // With no callbacks set, no texture is loaded and the page size comes from the text's size
    // line.
    eng::skel::AtlasTextureHook none;
    return eng::skel::ImageAtlas::parse(kAtlas, "", &error, &none);
}

// A null atlas is accepted, and region names are then not looked up. scale multiplies lengths but
// not weights: at 2 the torso's width of 20 becomes 40, while a weight of 0.5 stays.
inline std::unique_ptr<eng::skel::RigData> makeData(const eng::skel::ImageAtlas* atlas, float scale = 1.0f) {
    std::string error;
    return eng::skel::readRigJson(kJson, atlas, scale, &error);
}

}  // namespace rig_fixture
