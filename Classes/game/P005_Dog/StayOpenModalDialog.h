#pragma once
#include "engine/base/Create.h"
#include "engine/nodes/LayerColor.h"
#include "framework/widgets/QVModalDialog.h"
#include "framework/widgets/QVToolbar.h"

// A modal dialog that only its own play closes: the back key and taps beside
// it are taken and do nothing (the insect hunt has no close button, and
// closing it early would hide the lens for good).
class StayOpenModalDialog : public QVModalDialog {
public:
    static StayOpenModalDialog* create(YRBase* content) { return eng::createWith<StayOpenModalDialog>(content, false); }
    void invokeOrClose() override {}

protected:
    StayOpenModalDialog() = default;
    friend struct eng::Creator;
};
