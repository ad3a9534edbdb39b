#pragma once
#include <functional>
#include <vector>

#include "engine/base/WeakRef.h"
#include "framework/layout/YRLayerJson1x.h"

class QVModalDialog;

// The glass dialog of the beach: one broken window of the yacht at a time,
// its empty panes as dark slots, and the glass pieces of both broken windows
// in a tray. A piece fits only its own slot of the window shown; when the
// last slot is filled the dialog closes and reports it. Its "close" button
// leaves without repairing anything; what was fitted stays fitted.
class P010_Dialog : public YRLayerJson1x {
public:
    using CloseCallback = std::function<void()>;

    static constexpr float kSnapDistance = 40.0f;  // in x and in y
    static constexpr float kFitSeconds = 0.2f;
    static constexpr float kTrayScale = 0.25f;
    static constexpr float kCarryScale = 0.3f;
    static constexpr int kMaxPieces = 10;

    // Glass-piece code: (w - 1) * 100 + n * 10 + j + 80, window w (1..3) cut
    // into n pieces (3..5), piece j (1..n).
    static int pieceCode(int window, int pieces, int piece) { return (window - 1) * 100 + pieces * 10 + piece + 80; }
    static int codeWindow(int code) { return code / 100; }
    static int codeVariant(int code) { return (code % 100) / 10; }  // pieces - 2
    static int codePiece(int code) { return code % 10; }
    static std::string piecePicture(int code);

    // Null when the layout cannot be read.
    static P010_Dialog* create(const char* layout, int windowSet);

    void setFragment(const std::vector<int>& codes);
    // v = window * 100 + variant * 10: shows that window with that cut.
    void setWindowsVisible(int code);
    void show(eng::Node* parent, int zOrder);
    void setcloseCallBack(const CloseCallback& callback) { closeCallback = callback; }
    void onCloseCallBack();
    void closeCurWindow();

    int getShownWindow() const { return shownWindow; }
    int getShownVariant() const { return shownVariant; }
    eng::Node* getSlotGroup() const { return slotGroup; }
    bool isShowing() const;

    using YRLayerJson1x::init;
    bool init(const char* layout, int windowSet);

private:
    P010_Dialog() = default;
    friend struct eng::Creator;

    bool onPieceTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onPieceWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onPieceTouchEnded(eng::Node* node, YRTouchEvent* event);
    void onPieceFitted(eng::Node* piece, eng::Node* slot);
    bool anySlotVisible() const;

    int shownWindow = 0;
    int shownVariant = 0;
    eng::Node* slotGroup = nullptr;  // a node of this layout
    CloseCallback closeCallback;
    bool returnOnRelease = true;
    eng::WeakRef<QVModalDialog> modal_;  // the wrapper while the dialog shows
};
