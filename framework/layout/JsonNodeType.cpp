/*
 * Turns the type names found in layout files into JsonNodeType values, with one table for each
 * export format. Both lookups compare whole names, case included, and give None for a name they do
 * not list. The tables stay apart because similar names differ in meaning: "ImageView" is
 * ImageView in 1.x, while "ImageViewObjectData" is SpriteImageView in 2.x.
 */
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

JsonNodeType jsonNodeTypeFromCType(const std::string& ctype) {
    struct Row {
        const char* name;
        JsonNodeType type;
    };
    // Several names may share a kind: panels, layers and single nodes all become Panel, and both
    // sprite names become ImageView. Code that switches on the kind can no longer tell them apart.
    static const Row kRows[] = {
        {"PanelObjectData", JsonNodeType::Panel},
        {"LayerObjectData", JsonNodeType::Panel},
        {"SingleNodeObjectData", JsonNodeType::Panel},
        {"SpriteObjectData", JsonNodeType::ImageView},
        {"QVSpriteObjectData", JsonNodeType::ImageView},
        {"ButtonObjectData", JsonNodeType::Button},
        {"TextObjectData", JsonNodeType::Label},
        {"QVSpineObjectData", JsonNodeType::SpineView},
        {"TextBMFontObjectData", JsonNodeType::LabelBMFont},
        {"ScrollViewObjectData", JsonNodeType::ScrollView},
        {"ListViewObjectData", JsonNodeType::ListView},
        {"PageViewObjectData", JsonNodeType::PageView},
        {"ImageViewObjectData", JsonNodeType::SpriteImageView},
        {"ParticleObjectData", JsonNodeType::Particle},
        {"ProjectNodeObjectData", JsonNodeType::ProjectNode},
        {"GameMapObjectData", JsonNodeType::TiledMap},
    };
    for (const Row& row : kRows)
        if (ctype == row.name) return row.type;
    // The preload collectors take no resources from a None node but still visit its children.
    return JsonNodeType::None;
}
