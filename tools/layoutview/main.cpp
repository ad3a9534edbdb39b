// layoutview FILE.json [--play ANIM --time T] [--resources DIR] [--override DIR] --out FILE.png
//
// Builds a layout of either export format the way a scene does (images,
// buttons, labels, skeletons, lists, nested layouts), optionally plays one of
// its animations (a 2.x named range) for T seconds of game time, and writes
// the frame at the design size (1363 x 768) as a PNG.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/data/JsonDocument.h"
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
#include "tools/common/ToolArgs.h"

namespace {

// Draws one layout off screen and keeps a single frame of it. Control runs straight through main:
// parseArgs fills an Options, isLayout checks the shape of the document, and only then are the GL
// context, the manual clock and the Director set up, all before the first node is built. Time
// moves in fixed steps, so the pose in the picture depends on how many steps were taken and not on
// the speed of the machine. Wrong usage ends with exit code 2 and later failures with 1.
constexpr int kWidth = 1363;
constexpr int kHeight = 768;
// The clock and the Director are both moved by this amount, so one step is one frame at 60 frames
// per second.
constexpr float kStep = 1.0f / 60.0f;

struct Options {
    std::string file, animation, out, resources, override_;
    // Counts only together with --play, since the loop that uses it sits inside the animation
    // branch of main.
    float time = 0.0f;
    bool help = false;
};

const char* const kUsage =
    "usage: layoutview FILE.json [--play ANIM --time T] [--resources DIR] [--override DIR] --out FILE.png\n"
    "Builds a layout (1.x or 2.x export) as a scene does and writes one frame at the design size\n"
    "(1363 x 768) as a PNG.\n"
    "  FILE.json        the layout: a path from the current folder, else a name in the pack\n"
    "  --play ANIM      play this animation of the layout first (a 2.x file: a named range)\n"
    "  --time T         for T seconds of game time (default 0)\n"
    "  --resources DIR  the resource pack (default: the build's)\n"
    "  --override DIR   a folder searched before the pack (an artist's replacements)\n"
    "  --out FILE.png   the picture to write\n"
    "  --help           this text\n"
    "example: layoutview game/json/layout_showcase.json --play intro --time 0.6 --out intro.png\n";

// False with `*error` naming the bad option.
bool parseArgs(int argc, char** argv, Options* o, std::string* error) {
    tools::ArgList args(argc, argv);
    while (args.next()) {
        // This refers to the string inside args. value() and seconds() step past the option's
        // value but leave that string alone, so their messages still name the option; the
        // following next() replaces it.
        const std::string& arg = args.arg();
        if (args.isHelp()) {
            o->help = true;
        } else if (arg == "--play") {
            if (!args.value(&o->animation, error)) return false;
        } else if (arg == "--time") {
            if (!args.seconds(&o->time, error)) return false;
        } else if (arg == "--out") {
            if (!args.value(&o->out, error)) return false;
        } else if (arg == "--resources") {
            if (!args.value(&o->resources, error)) return false;
        } else if (arg == "--override") {
            if (!args.value(&o->override_, error)) return false;
        } else if (arg.rfind("-", 0) == 0) {
            *error = "unknown option " + arg;
            // rfind from position 0 can match only at the start, so whatever begins with a dash
            // and is no known option ends here. A layout whose name starts with a dash has to be
            // given as ./-name.
            return false;
        } else if (!o->file.empty()) {
            *error = "one layout at a time (" + o->file + " and " + arg + ")";
            return false;
        } else {
            o->file = arg;
        }
    }
    // Help excuses a missing file or --out. It does not stop the loop above, so a bad option
    // beside --help is still reported as a mistake.
    if (o->help) return true;
    if (o->file.empty()) *error = "no layout file given";
    else if (o->out.empty()) *error = "no --out FILE.png given";
    // Relies on the caller passing in an empty string, as main does: text left in it would make a
    // good command line fail.
    return error->empty();
}

// A layout is an object: a 1.x one with a "widgetTree" object, any other is
// read as 2.x (whose reader checks its own root). Else it would draw nothing and pass.
bool isLayout(const std::string& file, std::string* error) {
    eng::JsonDocument json;
    if (!json.parseFile(file)) return false;  // the reader said why
    const eng::JsonValue& root = json.root();
    if (!root.IsObject()) {
        *error = file + " is not a layout: the document is " + (root.IsArray() ? "an array" : "not an object") +
                 ", a layout is an object";
        return false;
    }
    // Comes after the test of the root, because it looks up a member by name and that needs an
    // object.
    if (YRLayerJson::isJson1x(root) && !root["widgetTree"].IsObject()) {
        *error = file + " is not a 1.x layout: its \"widgetTree\" is not an object";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    const bool parsed = parseArgs(argc, argv, &o, &error);
    // A code of 0 or more ends the run here, before the engine is touched; -1 falls through.
    if (int code = tools::helpOrMistake("layoutview", parsed, o.help, error, kUsage); code >= 0) return code;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // Both folders are set before the first name is looked up, so the check below and the building
    // of the layout search the same places. Without the options FileUtils keeps its own roots.
    if (!o.resources.empty()) files->setResourceRoot(o.resources);
    if (!o.override_.empty()) files->setOverrideRoot(o.override_);
    // The current folder first: a path the user typed means that file.
    std::error_code ignored;
    // With the error_code form a missing file is simply false and throws nothing; the name then
    // stays as typed and is looked up in the pack. A folder of that name does not count as a
    // match.
    if (std::filesystem::is_regular_file(o.file, ignored)) o.file = std::filesystem::absolute(o.file, ignored).string();
    if (files->fullPathForFilename(o.file).empty()) {
        std::fprintf(stderr, "layoutview: %s is neither in the current folder nor in the pack %s\n", o.file.c_str(),
                     std::filesystem::path(files->getResourceRoot()).lexically_normal().c_str());
        return 1;
    }
    if (!isLayout(o.file, &error)) {
        // The text is empty when the JSON itself could not be parsed, as the reader has reported
        // that already; the test avoids a second, blank message.
        if (!error.empty()) std::fprintf(stderr, "layoutview: %s\n", error.c_str());
        return 1;
    }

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
    // Frame and design have the same size, so one design unit covers one pixel of the PNG.
    director->getView()->setFrameSize(kWidth, kHeight);
    director->getView()->setDesignResolutionSize(kWidth, kHeight, eng::ResolutionPolicy::NoBorder);
    eng::GLSceneRenderer renderer(context.get());
    renderer.setClearColor(eng::Color4F(0.85f, 0.85f, 0.85f, 1.0f));
    director->setSceneRenderer(&renderer);

    int status = 0;
    YRLayerJson* layout = YRLayerJson::create(o.file.c_str());
    if (!layout) {
        std::fprintf(stderr, "layoutview: cannot build %s\n", o.file.c_str());
        // This early way out has to shut rendering down itself, because it skips the end of main.
        eng::shutDownRendering();
        return 1;
    }
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layout);
    director->runWithScene(scene);
    // The clock moves first and by the same amount, so code that reads the clock and code that is
    // handed the time step agree within a frame.
    auto step = [&] {
        clock.advanceSeconds(kStep);
        director->step(kStep);
    };
    step();  // the scene enters
    if (!o.animation.empty()) {
        if (layout->getAnimationDuration(o.animation.c_str()) <= 0.0f) {
            std::fprintf(stderr, "layoutview: no animation \"%s\"\n", o.animation.c_str());
            // The run goes on and still writes the picture; the exit code becomes 1.
            status = 1;
        }
        layout->playAnimation(o.animation.c_str(), true, false, nullptr, nullptr);
        // The half step rounds T to the nearest whole number of steps and keeps small float errors
        // from adding or losing one. For T = 0.6 the loop runs 36 times; for T = 0.005 it does not
        // run, since 1/120 is already larger.
        for (float played = 0.0f; played + kStep / 2 < o.time; played += kStep) step();
    }
    // Taken with or without an animation, so the kept frame lies one step beyond those counted by
    // the loop.
    step();  // the frame we keep

    eng::RefPtr<eng::Image> image = eng::Image::create();
    if (!context->readScreen(image.get()) || !image->saveToFile(o.out, false)) {
        std::fprintf(stderr, "layoutview: cannot write %s\n", o.out.c_str());
        status = 1;
    } else {
        std::printf("layoutview: %d nodes, draw calls %d, wrote %s\n", layout->getSubNodeCount(),
                    renderer.getLastDrawCalls(), o.out.c_str());
    }
    // The picture goes first, then the preload's shared instance, then rendering. The GL context
    // is a local of main and outlives all three, so they can still use it while they let go.
    image.reset();
    YRLayerJsonPreload::destroyInstance();
    eng::shutDownRendering();
    return status;
}
