// layoutview FILE.json [--play ANIM --time T] [--resources DIR] [--override DIR] --out FILE.png
//
// Builds a layout of either export format the way a scene does (images,
// buttons, labels, skeletons, lists, nested layouts), optionally plays one of
// its animations (a 2.x named range) for T seconds of game time, and writes
// the frame at the design size (1363 x 768) as a PNG.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLSceneRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderShutdown.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/layout/YRLayerJson.h"
#include "framework/layout/YRLayerJsonPreload.h"

namespace {

constexpr int kWidth = 1363;
constexpr int kHeight = 768;
constexpr float kStep = 1.0f / 60.0f;

struct Options {
    std::string file, animation, out, resources, override_;
    float time = 0.0f;
};

int usage() {
    std::fprintf(stderr,
                 "usage: layoutview FILE.json [--play ANIM --time T] [--resources DIR] [--override DIR] "
                 "--out FILE.png\n");
    return 2;
}

bool parseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--play" && hasValue) o->animation = argv[++i];
        else if (arg == "--time" && hasValue) o->time = std::strtof(argv[++i], nullptr);
        else if (arg == "--out" && hasValue) o->out = argv[++i];
        else if (arg == "--resources" && hasValue) o->resources = argv[++i];
        else if (arg == "--override" && hasValue) o->override_ = argv[++i];
        else if (arg.rfind("--", 0) == 0 || !o->file.empty()) return false;
        else o->file = arg;
    }
    return !o->file.empty() && !o->out.empty() && o->time >= 0.0f;
}


}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, &o)) return usage();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (!o.resources.empty()) files->setResourceRoot(o.resources);
    if (!o.override_.empty()) files->setOverrideRoot(o.override_);

    eng::ContextAttributes attributes;
    attributes.width = kWidth;
    attributes.height = kHeight;
    std::unique_ptr<eng::HeadlessContext> context = eng::HeadlessContext::create(attributes);
    if (!context || !context->makeCurrent()) {
        std::fprintf(stderr, "layoutview: no headless GL context\n");
        return 1;
    }
    eng::ManualClock clock;
    clock.install();
    eng::Director* director = eng::Director::getInstance();
    director->getView()->setFrameSize(kWidth, kHeight);
    director->getView()->setDesignResolutionSize(kWidth, kHeight, eng::ResolutionPolicy::NoBorder);
    eng::GLSceneRenderer renderer(context.get());
    renderer.setClearColor(eng::Color4F(0.85f, 0.85f, 0.85f, 1.0f));
    director->setSceneRenderer(&renderer);

    int status = 0;
    YRLayerJson* layout = YRLayerJson::create(o.file.c_str());
    if (!layout) {
        std::fprintf(stderr, "layoutview: cannot build %s\n", o.file.c_str());
        eng::shutDownRendering();
        return 1;
    }
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layout);
    director->runWithScene(scene);
    auto step = [&] {
        clock.advanceSeconds(kStep);
        director->step(kStep);
    };
    step();  // the scene enters
    if (!o.animation.empty()) {
        if (layout->getAnimationDuration(o.animation.c_str()) <= 0.0f) {
            std::fprintf(stderr, "layoutview: no animation \"%s\"\n", o.animation.c_str());
            status = 1;
        }
        layout->playAnimation(o.animation.c_str(), true, false, nullptr, nullptr);
        for (float played = 0.0f; played + kStep / 2 < o.time; played += kStep) step();
    }
    step();  // the frame we keep

    eng::RefPtr<eng::Image> image = eng::Image::create();
    if (!context->readScreen(image.get()) || !image->saveToFile(o.out, false)) {
        std::fprintf(stderr, "layoutview: cannot write %s\n", o.out.c_str());
        status = 1;
    } else {
        std::printf("layoutview: %d nodes, draw calls %d, wrote %s\n", layout->getSubNodeCount(),
                    renderer.getLastDrawCalls(), o.out.c_str());
    }
    image.reset();
    YRLayerJsonPreload::destroyInstance();
    eng::shutDownRendering();
    return status;
}
