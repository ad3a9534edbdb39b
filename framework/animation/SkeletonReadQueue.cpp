/*
 * Keeps the registered maker and calls it each time the queue is wanted.
 */
#include "framework/animation/SkeletonReadQueue.h"

namespace {
SkeletonReadQueue::Maker g_maker = nullptr;
}

void SkeletonReadQueue::setGameQueue(Maker maker) { g_maker = maker; }

SkeletonReadQueue* SkeletonReadQueue::gameQueue() { return g_maker ? g_maker() : nullptr; }
