/*
 * Looks an action number up by binary search in a constant table that has gaps in its numbering,
 * so a new entry must go in at its place in the order.
 */
#include "framework/platform/DeviceActionNames.h"

#include <algorithm>
#include <iterator>

namespace {

struct ActionName {
    int action;
    // A string literal, so the pointer handed to callers stays valid for the whole run and is not
    // theirs to free.
    const char* name;
};

// Sorted by number.
constexpr ActionName kNames[] = {
    {1, "open a web address"},
    {2, "e-mail"},
    {3, "yes/no question"},
    {5, "album folder"},
    {7, "message"},
    {8, "photo sharing"},
    {14, "start-up finished"},
    {16, "exit request"},
    {17, "photo saved to the album"},
    {18, "application version"},
    {22, "rating request"},
    {23, "rating prompt"},
    {27, "three-button question"},
    {28, "folder listing"},
    {29, "award dialog"},
    {30, "photo pick"},
    {32, "back key"},
    {33, "device type"},
    {34, "album refresh"},
    {40, "temporary folder"},
    {45, "start recording"},
    {46, "stop recording"},
    {47, "play the recording"},
    {48, "stop playing"},
    {49, "clear local notifications"},
    {50, "local notification"},
    {63, "for-parents page"},
    {64, "network state"},
    {80, "system uptime"},
    {90, "video"},
    {104, "wi-fi state"},
    {108, "verification dialog"},
};

}  // namespace

const char* deviceActionName(int action) {
    // Gives the first entry whose number is not below the action: 4 lands on the entry for 5, 109
    // on the end.
    const auto found = std::lower_bound(std::begin(kNames), std::end(kNames), action,
                                        [](const ActionName& entry, int a) { return entry.action < a; });
    // The end test comes first because the end must not be dereferenced; the equality test then
    // turns away gaps such as 4.
    return found != std::end(kNames) && found->action == action ? found->name : "unknown action";
}
