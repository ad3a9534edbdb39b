/*
 * Turns text or a file into a rapidjson tree, or into a null root with an error message. parseFile
 * loads the text and hands it to parse, which skips a byte-order mark, measures the nesting and
 * only then runs the parser. Each outcome sets the message and the valid flag anew, so a document
 * can be reused after a failure.
 */
#include "engine/data/JsonDocument.h"

#include <rapidjson/error/en.h>

#include "engine/base/Log.h"
#include "engine/data/JsonNesting.h"
#include "engine/platform/FileUtils.h"

namespace eng {

bool JsonDocument::parse(const std::string& text, const std::string& sourceName) {
    size_t start = 0;
    // Editors on some systems start UTF-8 files with a byte-order mark.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        start = 3;
    // Must come before Parse, since the recursion that the limit guards against happens inside it.
    if (jsonNestingDepth(text.data() + start, text.size() - start) > kMaxJsonDepth) {
        error_ = sourceName + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        document_.SetNull();
        isValid_ = false;
        logWarn("json", "%s", error_.c_str());
        return false;
    }
    document_.Parse(text.data() + start, text.size() - start);
    if (document_.HasParseError()) {
        // Adding start makes the offset count from the beginning of the given text: 10 after a
        // skipped mark is reported as 13.
        error_ = sourceName + ": offset " + std::to_string(document_.GetErrorOffset() + start) + ": " +
                 rapidjson::GetParseError_En(document_.GetParseError());
        document_.SetNull();
        isValid_ = false;
        logWarn("json", "%s", error_.c_str());
        return false;
    }
    error_.clear();
    isValid_ = true;
    return true;
}

bool JsonDocument::parseFile(const std::string& name) {
    std::string text;
    if (!FileUtils::getInstance()->getStringFromFile(name, &text)) {
        // FileUtils has logged the one line already.
        error_ = name + ": cannot read the file";
        document_.SetNull();
        isValid_ = false;
        return false;
    }
    return parse(text, name);
}

}  // namespace eng
