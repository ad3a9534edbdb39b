#include "framework/layout/JsonNodeType.h"

JsonNodeType jsonNodeTypeFromClassName(const std::string& className) {
    struct Row {
        const char* name;
        JsonNodeType type;
    };
    static const Row kRows[] = {
        {"Panel", JsonNodeType::Panel},       {"ImageView", JsonNodeType::ImageView},
        {"Button", JsonNodeType::Button},     {"Label", JsonNodeType::Label},
        {"QVSpineView", JsonNodeType::SpineView}, {"LabelBMFont", JsonNodeType::LabelBMFont},
        {"ScrollView", JsonNodeType::ScrollView}, {"ListView", JsonNodeType::ListView},
        {"PageView", JsonNodeType::PageView},
    };
    for (const Row& row : kRows)
        if (className == row.name) return row.type;
    return JsonNodeType::None;
}
