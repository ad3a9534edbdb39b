#pragma once
#include "framework/widgets/QVModalDialog.h"

// The photo frame's modal wrapper: it can appear at once (type 3, after the
// camera flash) and always leaves with the zoom.
class PhotoModalDialog : public QVModalDialog {
public:
    static constexpr int kAnimationAtOnce = 3;

    static PhotoModalDialog* create(YRBase* content, bool autoRemove);

    using QVModalDialog::init;
    bool init(YRBase* content, bool autoRemove) override;
    void show(int type) override;
    void close(int type = -1) override;

protected:
    PhotoModalDialog() = default;
    friend struct eng::Creator;
};
