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
#include "engine/nodes/SkeletonNode.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace {

struct Options {
    std::string json, atlas, animation, skin, out;
    float time = 0.0f;
    float scale = 1.0f;
    int width = 800, height = 600;
    bool loadOnThread = false;  // read the files on a worker thread, as the preloader does
    float background[3] = {0.85f, 0.85f, 0.85f};
};

int usage() {
    std::fprintf(stderr,
                 "usage: skelview FILE.json FILE.atlas [--anim NAME] [--time T] [--skin S] [--scale K]\n"
                 "                [--size WxH] [--background RRGGBB] [--load-on-thread] --out FILE.png\n");
    return 2;
}

bool parseArgs(int argc, char** argv, Options* o) {
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--anim" && hasValue) o->animation = argv[++i];
        else if (arg == "--time" && hasValue) o->time = std::strtof(argv[++i], nullptr);
        else if (arg == "--skin" && hasValue) o->skin = argv[++i];
        else if (arg == "--scale" && hasValue) o->scale = std::strtof(argv[++i], nullptr);
        else if (arg == "--out" && hasValue) o->out = argv[++i];
        else if (arg == "--load-on-thread") o->loadOnThread = true;
        else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &o->width, &o->height) != 2) return false;
        } else if (arg == "--background" && hasValue) {
            unsigned rgb = 0;
            if (std::sscanf(argv[++i], "%6x", &rgb) != 1) return false;
            o->background[0] = ((rgb >> 16) & 255) / 255.0f;
            o->background[1] = ((rgb >> 8) & 255) / 255.0f;
            o->background[2] = (rgb & 255) / 255.0f;
        } else if (arg.rfind("--", 0) == 0) {
            return false;
        } else if (positional == 0) {
            o->json = arg, ++positional;
        } else if (positional == 1) {
            o->atlas = arg, ++positional;
        } else {
            return false;
        }
    }
    return positional == 2 && !o->out.empty() && o->width > 0 && o->height > 0 && o->scale > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, &o)) return usage();
    // Files found from here are made absolute (their page images beside them);
    // other names are looked up in the resource pack, as the game does.
    std::error_code ignored;
    for (std::string* path : {&o.json, &o.atlas}) {
        if (std::filesystem::exists(*path, ignored)) *path = std::filesystem::absolute(*path, ignored).string();
    }

    eng::ContextAttributes attributes;
    attributes.width = o.width;
    attributes.height = o.height;
    std::unique_ptr<eng::HeadlessContext> context = eng::HeadlessContext::create(attributes);
    if (!context || !context->makeCurrent()) {
        std::fprintf(stderr, "skelview: no headless GL context\n");
        return 1;
    }

    int status = 0;
    {
        eng::RefPtr<eng::SkeletonNode> node;
        if (o.loadOnThread) {
            eng::skel::RigAsset* asset = nullptr;
            std::string error;
            std::thread worker([&] { asset = eng::skel::RigAsset::load(o.json, o.atlas, o.scale, &error); });
            worker.join();
            if (asset) {
                node = eng::SkeletonNode::createWithAsset(asset);
                asset->release();
            } else {
                std::fprintf(stderr, "skelview: %s\n", error.c_str());
            }
        } else {
            node = eng::SkeletonNode::createWithFile(o.json, o.atlas, o.scale);
        }
        if (!node) {
            std::fprintf(stderr, "skelview: cannot load %s with %s\n", o.json.c_str(), o.atlas.c_str());
            status = 1;
        } else {
            if (!o.skin.empty() && !node->setSkin(o.skin)) {
                std::fprintf(stderr, "skelview: no skin \"%s\"\n", o.skin.c_str());
                status = 1;
            }
            node->update(0.0f);
            if (!o.animation.empty()) {
                if (!node->setAnimation(0, o.animation, true)) {
                    std::fprintf(stderr, "skelview: no animation \"%s\"\n", o.animation.c_str());
                    status = 1;
                }
                // Small steps, as a running game would take them.
                const float step = 1.0f / 60.0f;
                float played = 0.0f;
                while (played + step < o.time) {
                    node->update(step);
                    played += step;
                }
                node->update(o.time - played);
            }
            const eng::Rect box = node->getSkeletonBounds();
            node->setPosition(o.width / 2.0f - box.getMidX(), o.height / 2.0f - box.getMidY());
            std::printf("skelview: bounds %.1f %.1f %.1f x %.1f\n", box.origin.x, box.origin.y, box.size.width,
                        box.size.height);

            eng::Renderer& renderer = *eng::Renderer::getInstance();
            const float w = float(o.width), h = float(o.height);
            renderer.beginFrame(context->getScreenFramebuffer(), eng::Mat4::orthographic(0, w, 0, h, -1024, 1024),
                                eng::Rect(0, 0, w, h));
            glBindFramebuffer(GL_FRAMEBUFFER, context->getScreenFramebuffer());
            glViewport(0, 0, o.width, o.height);
            renderer.clear(o.background[0], o.background[1], o.background[2], 1.0f);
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
    eng::AutoreleasePool::current().drain();
    eng::TextureCache::destroyInstance();
    eng::Renderer::destroyInstance();
    return status;
}
