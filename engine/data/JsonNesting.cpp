/*
 * Finds the deepest bracket nesting in one pass with a counter instead of recursion, so its own
 * stack use stays constant: [{}] gives 2, and ["[["] gives 1.
 */
#include "engine/data/JsonNesting.h"

namespace eng {

int jsonNestingDepth(const char* text, size_t size) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;  // the escaped character cannot end the string
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A closer at depth 0 is ignored, so the count stays at zero or above.
            --depth;
        }
    }
    return deepest;
}

}  // namespace eng
