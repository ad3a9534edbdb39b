/*
 * Keeps one process-wide flag that decides whether targets draw immediately between begin and end,
 * so change it only outside such a pair.
 */
#include "framework/drawing/DrawTargets.h"

#include "engine/render/RenderTarget.h"

namespace draw_targets {
namespace {
bool s_queued = false;
}  // namespace

void setQueued(bool queued) { s_queued = queued; }
bool isQueued() { return s_queued; }

void begin(eng::RenderTarget* target) {
    if (!s_queued) target->setImmediate(true);
    target->begin();
}

void end(eng::RenderTarget* target) {
    target->end();
    if (!s_queued) target->setImmediate(false);
}

}  // namespace draw_targets
