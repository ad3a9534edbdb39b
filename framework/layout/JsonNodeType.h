#pragma once
#include <string>

// The node kind of a layout widget.
enum class JsonNodeType : int {
    None = 0,
    Panel = 1,
    ImageView = 2,
    Button = 3,
    Label = 4,
    SpineView = 5,
    LabelBMFont = 6,
    ScrollView = 7,
    ListView = 8,
    PageView = 9,
    // Only in the 2.x format:
    SpriteImageView = 10,
    Particle = 11,
    ProjectNode = 12,
    TiledMap = 13,
};

JsonNodeType jsonNodeTypeFromClassName(const std::string& className);
// The kind of a 2.x node object, from its "ctype".
JsonNodeType jsonNodeTypeFromCType(const std::string& ctype);
