#pragma once
#include <string>

// The node kind of a layout widget, from its "classname".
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
};

JsonNodeType jsonNodeTypeFromClassName(const std::string& className);
