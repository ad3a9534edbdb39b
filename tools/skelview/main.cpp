// skelview FILE.json FILE.atlas [--anim NAME] [--time T] [--skin S] [--scale K]
//          [--size WxH] [--background RRGGBB] [--load-on-thread] --out FILE.png
//
// Poses a skeleton (setup pose, or an animation at a time), centres what it
// draws in a headless window and writes the frame as a PNG.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/nodes/SkeletonNode.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "tools/common/ToolArgs.h"

namespace {

// Loads a skeleton with its atlas, poses it and draws one frame directly through the Renderer,
// without a Director, a scene or a clock. parseArgs fills this struct, and main then finds both
// files, opens the GL context, loads, poses, measures and draws. That order matters, because the
// node is centred by the bounds of its final pose. An unknown skin or animation does not stop the
// run: the names that exist are listed, the picture is still written and the exit code is 1.
struct Options {
    std::string json, atlas, animation, skin, out;
    float time = 0.0f;
    float scale = 1.0f;
    int width = 800, height = 600;
    bool loadOnThread = false;  // read the files on a worker thread, as the preloader does
    bool help = false;
    float background[3] = {0.85f, 0.85f, 0.85f};
};

const char* const kUsage =
    "usage: skelview FILE.json FILE.atlas [--anim NAME] [--time T] [--skin S] [--scale K]\n"
    "                [--size WxH] [--background RRGGBB] [--load-on-thread] --out FILE.png\n"
    "Poses a skeleton (its setup pose, or an animation at a time), centres it and writes the frame as a PNG.\n"
    "  FILE.json FILE.atlas  the skeleton and its atlas: paths from the current folder, else names in the pack\n"
    "  --anim NAME           play this animation (looping) ...\n"
    "  --time T              ... for T seconds first (default 0)\n"
    "  --skin S              wear this skin\n"
    "  --scale K             read the skeleton at this scale (default 1)\n"
    "  --size WxH            the picture's size (default 800x600)\n"
    "  --background RRGGBB   the colour behind it (default d9d9d9)\n"
    "  --load-on-thread      read the files on a worker thread, as the preloader does\n"
    "  --out FILE.png        the picture to write\n"
    "  --help                this text\n"
    "example: skelview game/skeleton/npc/mum/mum.json game/skeleton/npc/mum/mum.atlas --anim aniHappy --time 0.45 "
    "--out mum.png\n";

// False with `*error` naming the bad option.
bool parseArgs(int argc, char** argv, Options* o, std::string* error) {
    // Counts the arguments that are not options: the first is the skeleton, the second the atlas,
    // and a third is refused.
    int positional = 0;
    tools::ArgList args(argc, argv);
    while (args.next()) {
        const std::string& arg = args.arg();
        // Keeps the value as typed, so that a message can quote it after the conversion has
        // failed.
        std::string text;
        if (args.isHelp()) {
            o->help = true;
        } else if (arg == "--anim") {
            if (!args.value(&o->animation, error)) return false;
        } else if (arg == "--skin") {
            if (!args.value(&o->skin, error)) return false;
        } else if (arg == "--out") {
            if (!args.value(&o->out, error)) return false;
        } else if (arg == "--load-on-thread") {
            o->loadOnThread = true;
        } else if (arg == "--time") {
            if (!args.seconds(&o->time, error)) return false;
        } else if (arg == "--scale") {
            if (!args.value(&text, error)) return false;
            // Zero and negative numbers pass readNumber, so the second test is what refuses them.
            if (!tools::readNumber(text, &o->scale) || !(o->scale > 0.0f)) {
                *error = "--scale wants a number above 0, got \"" + text + "\"";
                return false;
            }
        } else if (arg == "--size") {
            if (!args.value(&text, error)) return false;
            // Both sides are written only when the whole text is good, so main gets whole numbers
            // from 1 to 16384 or the defaults.
            if (!tools::readSize(text, &o->width, &o->height)) {
                *error = "--size wants WxH in pixels (like 800x600), got \"" + text + "\"";
                return false;
            }
        } else if (arg == "--background") {
            if (!args.value(&text, error)) return false;
            unsigned rgb = 0;
            if (!tools::readRgb(text, &rgb)) {
                *error = "--background wants a colour as RRGGBB (like ffd0a0), got \"" + text + "\"";
                return false;
            }
            // Each pair of digits is shifted down, masked and brought to the range 0 to 1. ffd0a0
            // gives 255, 208 and 160, which become 1.0, about 0.816 and about 0.627.
            o->background[0] = ((rgb >> 16) & 255) / 255.0f;
            o->background[1] = ((rgb >> 8) & 255) / 255.0f;
            o->background[2] = (rgb & 255) / 255.0f;
        } else if (arg.rfind("-", 0) == 0) {
            *error = "unknown option " + arg;
            return false;
        } else if (positional == 0) {
            o->json = arg, ++positional;
        } else if (positional == 1) {
            o->atlas = arg, ++positional;
        } else {
            *error = "one skeleton at a time (unexpected " + arg + ")";
            return false;
        }
    }
    // Help is accepted without any files, but an option refused in the loop has already returned
    // false.
    if (o->help) return true;
    if (positional < 2) *error = "give the skeleton's FILE.json and FILE.atlas";
    else if (o->out.empty()) *error = "no --out FILE.png given";
    return error->empty();
}

// "a, b, c" or "none".
template <typename List, typename NameOf>
std::string namesOf(const List& list, NameOf nameOf) {
    // nameOf picks the name out of an item, so the same code serves the skins, which are reached
    // through a pointer, and the animations, which are not.
    std::string names;
    // The separator goes before each name but the first, so none is left at the end.
    for (const auto& item : list) names += (names.empty() ? "" : ", ") + nameOf(item);
    return names.empty() ? "none" : names;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    const bool parsed = parseArgs(argc, argv, &o, &error);
    if (int code = tools::helpOrMistake("skelview", parsed, o.help, error, kUsage); code >= 0) return code;
    // Files found from here are made absolute (their page images beside them);
    // other names are looked up in the resource pack, as the game does.
    std::error_code ignored;
    // Goes through pointers so that the paths inside the options are changed in place. Both files
    // have to be found before a GL context is opened.
    for (std::string* path : {&o.json, &o.atlas}) {
        if (std::filesystem::exists(*path, ignored)) *path = std::filesystem::absolute(*path, ignored).string();
        if (eng::FileUtils::getInstance()->fullPathForFilename(*path).empty()) {
            std::fprintf(stderr, "skelview: %s is neither in the current folder nor in the pack\n", path->c_str());
            return 1;
        }
    }

    eng::ContextAttributes attributes;
    attributes.width = o.width;
    attributes.height = o.height;
    // Created at the picture's size and made current before anything is loaded, so GL is ready
    // when the node is built and drawn.
    std::unique_ptr<eng::HeadlessContext> context = eng::HeadlessContext::create(attributes);
    if (!context || !context->makeCurrent()) {
        std::fprintf(stderr, "skelview: no headless GL context\n");
        return 1;
    }

    int status = 0;
    {
        // Declared inside this block so that the node, like the image further down, is let go
        // before the shared engine objects are destroyed at the end of main.
        eng::RefPtr<eng::SkeletonNode> node;
        // The reader logs why a file would not load, in one line.
        eng::skel::RigAsset* asset = nullptr;
        // Captures by reference and leaves its result in asset, which stays null when loading
        // fails.
        auto load = [&] { asset = eng::skel::RigAsset::load(o.json, o.atlas, o.scale, &error); };
        if (o.loadOnThread) {
            // Joined at once, so the two threads do not work side by side and asset is read only
            // after the worker is done. The node is built on the main thread in both cases, where
            // the GL context is current.
            std::thread worker(load);
            worker.join();
        } else {
            load();
        }
        if (asset) {
            node = eng::SkeletonNode::createWithAsset(asset);
            // Gives back the reference that came from load(). The node holds the asset from here
            // on, which is why it is reached through getAsset() below.
            asset->release();
        }
        // Covers both a failed load and a node that could not be made.
        if (!node) {
            status = 1;
        } else {
            // Refers to data inside the node's asset, so it is good only as long as the node
            // lives.
            const eng::skel::RigData& data = node->getAsset()->data();
            if (!o.skin.empty() && !node->setSkin(o.skin)) {
                std::fprintf(stderr, "skelview: no skin \"%s\"; the skins are: %s\n", o.skin.c_str(),
                             namesOf(data.skins, [](const auto& skin) { return skin->name; }).c_str());
                status = 1;
            }
            // Applies the setup pose and the skin before anything is measured; without --anim this
            // is the only update.
            node->update(0.0f);
            if (!o.animation.empty()) {
                // The name is looked up first, so setAnimation is called only for one that the
                // skeleton has.
                if (!data.findAnimation(o.animation) || !node->setAnimation(0, o.animation, true)) {
                    std::fprintf(stderr, "skelview: no animation \"%s\"; the animations are: %s\n",
                                 o.animation.c_str(),
                                 namesOf(data.animations, [](const auto& clip) { return clip.name; }).c_str());
                    status = 1;
                }
                // Small steps, as a running game would take them.
                const float step = 1.0f / 60.0f;
                float played = 0.0f;
                // Takes whole steps while they end before T and leaves the rest to the update
                // after the loop, so the total is T itself. For T = 0.04 that is two steps, to
                // about 0.0333, and a rest of about 0.0067.
                while (played + step < o.time) {
                    node->update(step);
                    played += step;
                }
                // The rest is not negative, as the loop keeps played below T. With T = 0 this
                // update of zero length is what applies the start of the animation.
                node->update(o.time - played);
            }
            const eng::Rect box = node->getSkeletonBounds();
            // Moves the middle of the bounds to the middle of the picture. Bounds from -50, 0 with
            // size 100 x 200 have their middle at 0, 100, so in 800 x 600 the node goes to 400,
            // 200.
            node->setPosition(o.width / 2.0f - box.getMidX(), o.height / 2.0f - box.getMidY());
            std::printf("skelview: bounds %.1f %.1f %.1f x %.1f\n", box.origin.x, box.origin.y, box.size.width,
                        box.size.height);

            eng::Renderer& renderer = *eng::Renderer::getInstance();
            const float w = float(o.width), h = float(o.height);
            // The projection spans exactly the picture's width and height, so one unit is one
            // pixel and the position worked out above fits.
            renderer.beginFrame(context->getScreenFramebuffer(), eng::Mat4::orthographic(0, w, 0, h, -1024, 1024),
                                eng::Rect(0, 0, w, h));
            // No Director prepares the target here, so the framebuffer and the viewport are set by
            // hand before clearing and drawing.
            glBindFramebuffer(GL_FRAMEBUFFER, context->getScreenFramebuffer());
            glViewport(0, 0, o.width, o.height);
            renderer.clear(o.background[0], o.background[1], o.background[2], 1.0f);
            // visit() hands the node's drawing to the renderer and render() carries it out, so
            // both must come before the screen is read back.
            node->visit(renderer, eng::Mat4::identity(), 0);
            renderer.render();

            eng::RefPtr<eng::Image> image = eng::Image::create();
            if (!context->readScreen(image.get()) || !image->saveToFile(o.out, false)) {
                std::fprintf(stderr, "skelview: cannot write %s\n", o.out.c_str());
                status = 1;
            } else {
                std::printf("skelview: wrote %s (%d draw calls, %d quads)\n", o.out.c_str(), renderer.getDrawCalls(),
                            renderer.getQuadCount());
            }
        }
    }
    // The pool is drained first, because objects waiting in it may still hold textures; the
    // texture cache and the renderer follow. The GL context is a local of main and is closed after
    // them.
    eng::AutoreleasePool::current().drain();
    eng::TextureCache::destroyInstance();
    eng::Renderer::destroyInstance();
    return status;
}
