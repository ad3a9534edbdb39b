#pragma once
#include <string>

#include "../fixtures/GLPackTest.h"
#include "framework/animation/YRSkeletonDataCache.h"

// A temporary pack with one small hand-made skeleton, "skel/box":
//   bones  root; body (10, 20) on root; arm (30, 0) and eyel/eyer (-/+10, 40) on body
//   slots  body (quad 32 x 32 at y 16), hat on arm (quad 16 x 16), empty on body
//   walk   2 s: arm moves 0 -> 100 in x; events step "left" 0.5, step "right" 1.0, land 1.5
//   jump   1 s: body moves 0 -> 50 in y
class SkeletonPackTest : public GLPackTest {
protected:
    static constexpr const char* kJson = "skel/box.json";
    static constexpr const char* kAtlas = "skel/box.atlas";

    void SetUp() override {
        GLPackTest::SetUp();
        if (IsSkipped()) return;
        YRSkeletonDataCache::getInstance()->removeAllSkeletonData();
        writePicture("skel/box.png", 64, 64, eng::Color4B(200, 100, 50, 255));
        writeText(kAtlas, R"(
box.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 32, 32
  orig: 32, 32
  offset: 0, 0
  index: -1
hat
  rotate: false
  xy: 32, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
)");
        writeText(kJson, R"({
 "skeleton": {"hash": "box", "spine": "3.6.53", "width": 64, "height": 64},
 "bones": [
  {"name": "root"},
  {"name": "body", "parent": "root", "x": 10, "y": 20},
  {"name": "arm", "parent": "body", "x": 30},
  {"name": "eyel", "parent": "body", "x": -10, "y": 40},
  {"name": "eyer", "parent": "body", "x": 10, "y": 40}
 ],
 "slots": [
  {"name": "body", "bone": "body", "attachment": "body"},
  {"name": "hat", "bone": "arm", "attachment": "hat"},
  {"name": "empty", "bone": "body"}
 ],
 "skins": {"default": {
  "body": {"body": {"y": 16, "width": 32, "height": 32}},
  "hat": {"hat": {"x": 4, "y": 2, "width": 16, "height": 16}}
 }},
 "events": {"step": {"string": ""}, "land": {}},
 "animations": {
  "walk": {
   "bones": {"arm": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 2, "x": 100, "y": 0}]}},
   "events": [
    {"time": 0.5, "name": "step", "string": "left"},
    {"time": 1.0, "name": "step", "string": "right"},
    {"time": 1.5, "name": "land"}
   ]
  },
  "jump": {
   "bones": {"body": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 0, "y": 50}]}}
  }
 }
})");
    }
    void TearDown() override {
        YRSkeletonDataCache::getInstance()->removeAllSkeletonData();
        GLPackTest::TearDown();
    }
};
