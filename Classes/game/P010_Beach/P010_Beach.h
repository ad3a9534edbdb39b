#pragma once
#include <array>
#include <string>
#include <vector>

#include "Classes/common/PBase.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Rect.h"

class P010_Dialog;
class YRCanvas;
class YRSprite;

// The beach clean: five tools on the right, one job each. The broom sweeps
// six bits of rubbish into a heap that goes into the bin; the sponge wipes
// the dirt off the yacht; the window picture opens the glass dialog to mend
// the two broken windows; the net fishes five things out of the sea; the
// litter picker takes six things off the sand. When all five are done the
// clean yacht sails away.
class P010_Beach : public PBase {
public:
    static constexpr int kJobs = 5;
    static constexpr int kPlaces = 10;        // rubbish places and garbage places
    static constexpr int kFloatingPlaces = 5;
    static constexpr int kRubbish = 6;
    static constexpr int kGarbage = 6;
    static constexpr int kFloating = 5;
    static constexpr int kTagCatch = 100;     // what the net or the clamp holds
    static constexpr int kTagHeapPulse = 1010;
    static constexpr float kPromptSeconds = 10.0f;
    static constexpr float kShipSeconds = 3.0f;

    static eng::Scene* createScene(void* param) { return createSceneWith<P010_Beach>(param); }

    bool init() override;
    GameNumber getGameNumber() override { return GameNumber::BeachClean; }
    void initSceneJson(const char* file) override;
    void onMangaIntroFinish() override;
    void onExit() override;

    // `count` distinct places out of 1..`of`, each from what is left, with the
    // game's draw; the list starts afresh for every call.
    static std::vector<int> drawPlaces(int count, int of);
    // The y of a 100-unit push towards the heap: along the line from the
    // place to the heap, flat when they stand at the same x.
    static float pushRise(eng::Vec2 place, eng::Vec2 deposit);
    // The cw x ch cells of `rect` whose middles fall on the mask's picture
    // (alpha 10 or more there).
    static std::vector<eng::Rect> separRect(const eng::Rect& rect, float cw, float ch, const std::string& maskFile);
    // The window after w in the cycle 1 -> 2 -> 3 -> 1, and the one before.
    static int nextWindow(int w) { return w == 3 ? 1 : w + 1; }
    static int previousWindow(int w) { return w == 1 ? 3 : w - 1; }

    void gameOverJudge(int job);
    void repairWindow();

    // ---- what tests look at ----
    bool isJobDone(int job) const { return job >= 1 && job <= kJobs && jobsDone[job - 1]; }
    int getFirstWindow() const { return firstWindow; }
    int getCurrentWindow() const { return currentWindow; }
    const std::vector<int>& getPieceCounts() const { return pieceCounts; }
    const std::vector<int>& getGlassCodes() const { return glassCodes; }
    P010_Dialog* getGlassDialog() const { return glassDialog.get(); }
    int getSweptCount() const { return sweptCount; }
    int getClampedCount() const { return clampedCount; }
    int getNettedCount() const { return nettedCount; }
    size_t getWindowCellsLeft() const { return windowCells.size(); }
    int getWindowCellTotal() const { return windowCellTotal; }
    bool isHeapFormed() const { return heapFormed; }
    const std::vector<int>& getRubbishPlaces() const { return rubbishPlaces; }
    const std::vector<int>& getGarbagePlaces() const { return garbagePlaces; }
    const std::vector<int>& getFloatingPlaces() const { return floatingPlaces; }

private:
    P010_Beach() = default;
    friend class PBase;

    void initScrollUI();
    void initRubbish();
    void initWindowsUI();
    void initWindowCanvas();
    void initGarbage();
    void initFloating();
    void initCloudMoved();
    void initPrompt();
    void updatePrompt(float dt);

    bool onUITouchAble(eng::Node* node, YRTouchEvent* event);
    bool onUIWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onUITouchEnded(eng::Node* node, YRTouchEvent* event);

    void sweeping(YRSprite* button, YRTouchEvent* event);
    void formHeap(YRSprite* button, YRTouchEvent* event);
    bool onHeapTouchAble(eng::Node* node, YRTouchEvent* event);
    bool onHeapWillMoveTo(eng::Node* node, YRTouchEvent* event);
    void onHeapTouchEnded(eng::Node* node, YRTouchEvent* event);
    void wiping(YRSprite* button, YRTouchEvent* event);
    void windowMove(YRSprite* button, YRTouchEvent* event);
    void netMove(YRSprite* button, YRTouchEvent* event);
    void clampMove(YRSprite* button, YRTouchEvent* event);
    void throwIntoBin(eng::Node* thing, bool spin);
    void yachtLeaves();

    YRSprite* tool(int tag) const { return tag >= 1 && tag <= kJobs ? tools[tag - 1] : nullptr; }
    void starOnBox(int job);

    // ---- in the order of the game's data ----
    std::vector<int> freePlaces;
    bool returnOnRelease = false;
    YRSkeletonAnimation* broom = nullptr;
    int currentWindow = 1;
    YRCanvas* windowCanvas = nullptr;
    int windowCellTotal = 0;
    std::vector<eng::Rect> windowCells;
    bool netHolding = false;
    std::vector<int> pieceCounts;
    eng::RefPtr<P010_Dialog> glassDialog;  // held for the whole visit, however it ends
    int firstWindow = 1;
    std::array<bool, kJobs> jobsDone{};
    int sweptCount = 0;
    int clampedCount = 0;
    int nettedCount = 0;
    YRSkeletonAnimation* bin = nullptr;
    bool touchHeld = false;
    float promptIdleTime = 0;
    YRLayer* promptLayer = nullptr;

    // ---- layout nodes and the rest ----
    std::array<YRSprite*, kJobs> tools{};
    YRSprite* clamp = nullptr;
    YRSprite* clampClip = nullptr;
    YRLayer* trash = nullptr;
    YRLayer* heap = nullptr;
    YRLayer* garbageArea = nullptr;
    eng::Node* yacht = nullptr;
    // Once the heap has formed the broom's work is over: nothing re-arms it.
    bool heapFormed = false;
    bool yachtSailing = false;
    std::vector<int> glassCodes;
    std::vector<int> rubbishPlaces, garbagePlaces, floatingPlaces;
};
