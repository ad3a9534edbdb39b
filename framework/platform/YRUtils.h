#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/WeakRef.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

namespace eng {
class FiniteTimeAction;
class Image;
class RenderTarget;
class Texture2D;
class Node;
class ParticleSystem;
class Ref;
class Scene;
class TransitionScene;
}  // namespace eng

class DeviceBridge;

// 0: viewport-relative, 1: scale only, 2: twice the viewport offset.
using YRAlignment = int;

// The game's toolbox of static functions, split by concern across
// YRUtils*.cpp: the device action bridge, sound, text, files, time, geometry
// and curves.
class YRUtils {
public:
    using ActionCallback = std::function<void(int code, const std::string& text)>;

    // ---- device action bridge ----
    static void setDeviceBridge(std::unique_ptr<DeviceBridge> bridge);
    static DeviceBridge* getDeviceBridge();

    static void callaction_void(int action, const char* text);
    // Replaces the one pending callback. With an owner, the answer is dropped
    // when the owner is gone by the time it arrives.
    static void callaction_void_callback(int action, int tag, const char* text,
                                         const ActionCallback& callback, eng::Ref* owner = nullptr);
    static std::string callaction_retstr(int action, const char* text);
    static void clearActionCallback();
    static int getLastActionCallbackType();

    // Incoming: a late answer or notice, and a text the device asks for.
    static void onDeviceCallback(int code, const std::string& text, int action);
    static std::string onDeviceTextRequest(int action);
    // Called by YRUtilsTimer on the tick after an answer arrived.
    static void deliverPendingAnswer();
    // The device is short of memory: drop every texture nothing holds.
    static void releaseUnusedTextures();

    static void openURL(const char* url);
    static void sendEMail(const char* to, const char* subject, const char* body,
                          const char* attachment);
    static void showMessageYesNo(const char* text, int tag, const ActionCallback& callback,
                                 eng::Ref* owner = nullptr);
    static void showMessageYesNo(const char* title, const char* text, int tag,
                                 const ActionCallback& callback, eng::Ref* owner = nullptr);
    static void showMessage(const char* text);
    static void showMessage(const char* title, const char* text);
    static void facebookUploadPhoto(const char* photoPath, const char* text, const char* appId);
    static void sharePhoto(const char* photoPath, const char* text, const char* appId);
    static void notifyStartupFinished();  // action 14
    static void requestExit();            // action 16
    static std::string getAppVersion();
    static void checkRatingOnStartup(const char* title, const char* message, const char* url,
                                     bool flag);
    static void promptForRating(const char* title, const char* message, const char* url,
                                bool flag);
    static void showMessage3Button(const char* text, int tag, const ActionCallback& callback,
                                   eng::Ref* owner = nullptr);
    static void showMessage3Button(const char* title, const char* text, const char* button1,
                                   const char* button2, const char* button3, int tag,
                                   const ActionCallback& callback, eng::Ref* owner = nullptr);
    static void showAwardDialog(const char* a, const char* b);
    static void showARCamera(int tag, const char* text, bool f1, bool f2, bool f3, bool f4,
                             const ActionCallback& callback, bool f5, const char* extra,
                             eng::Ref* owner = nullptr);
    static void selectPhotoFromDeviceAlbum(int tag, const ActionCallback& callback, const char* flag,
                                           eng::Ref* owner = nullptr);
    static void selectPhotoFromDeviceCamera(int tag, const ActionCallback& callback,
                                            const char* flag, eng::Ref* owner = nullptr);
    static bool backPressed();
    static std::string getDeviceType();
    static std::string getTemporaryFolderPath();
    static void talkingStartRecord(float a, float b, float c, bool flag, float d, int tag,
                                   const ActionCallback& callback, eng::Ref* owner = nullptr);
    static void talkingStopRecord();
    static void talkingStartPlayLast(float value, int tag, const ActionCallback& callback,
                                     eng::Ref* owner = nullptr);
    static void talkingStopPlaying(bool flag);
    static void clearAllLocalNotifications();
    static void addLocalNotification(const char* text, float seconds, const char* repeat,
                                     const char* extra);
    static void showForParentDialog(const char* code, const char* url);
    static bool isNetworkAvailable();
    static int getSystemUptime();
    static bool isWifiNetworkAvailable();
    static void showVerificationDialog(int n);
    // Rectangles in design units; the device gets them in its pixels.
    static void playVideo(const char* file, const ActionCallback& callback, const char* extra,
                          const eng::Rect& rect1, const eng::Rect& rect2, eng::Ref* owner = nullptr);

    // Device queries answered without the device layer.
    static int getDeviceOSVersion() { return 0; }
    static std::string getDeviceOSFullname() { return ""; }
    static std::string getDeviceOrientation() { return "0"; }
    static std::string getStatusBarOrientation() { return "0"; }
    static bool isSmallScreen();
    static bool isIPhone5();
    static bool isLowPerformanceDevice();
    static bool isIosLowPerformanceDevice();
    static bool isIosLowPerformanceDeviceIPad2();
    static bool isIosLowPerformanceDeviceIPad2Mini1();
    static bool isIosRetina() { return true; }
    static int getIOSDisplayScaleTimes() { return 1; }
    static void onAppResume(bool /*longAbsence*/) {}

    static std::string delayExecute(float delay, const std::function<void(float)>& callback);

    // Forgets every cached device answer and the pending slot (tests).
    static void resetBridgeState();

    // ---- sound: effects by key, one music track, mute switches, fades ----
    using FadeDone = std::function<void()>;
    static std::string getEffectKeyByFileName(const std::string& path);
    static void addEffect(const char* key, const char* path);
    static void addEffect(const char* path);
    static void addEffectOnce(const char* path);
    static int getEffectIndexByKey(const std::string& key);
    static std::string getEffectFileNameByKey(const std::string& key);
    static void releaseEffect(const char* path);
    static void releaseEffectByKey(const std::string& key);
    static void clearAllEffectExcept(const std::vector<std::string>& paths);
    static void clearEffect() { clearAllEffect(); }
    static void clearAllEffect();

    static int playEffect(const char* key, bool loop = false, float volume = 1.0f);
    static int playEffectForce(const char* key, bool loop = false, float volume = 1.0f);
    static int playEffectByIndex(int index, bool loop = false, float volume = 1.0f);
    static int playEffectForceByIndex(int index, bool loop = false, float volume = 1.0f);
    static void stopEffect(int id);
    static void pauseEffect(int id);
    static void resumeEffect(int id);
    static void stopAllEffect();
    static void pauseAllEffect();
    static void resumeAllEffect();
    static void stopAllEffectExcept(const std::vector<int>& ids);
    static void pauseSound3x();
    static void resumeSound();
    static bool isEffectPlaying(int id);
    static bool isEffectPaused(int id);
    static bool isEffectPlayingOrPaused(int id);

    static int playBackgroundMusic(const char* file, float volume = 1.0f);
    static void stopBackgroundMusic();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static int getBackgroundMusicId() { return s_bgMusicEffectId; }

    static bool getIsBGMusicMute();
    static void setIsBGMusicMute(bool mute);
    static bool getIsEffectMute();
    static void setIsEffectMute(bool mute);

    static std::string setEffectVolumeFadeTo(int id, float duration, float volume, float delay,
                                             bool stopAtEnd, const FadeDone& done);
    static std::string stopEffectFadeOut(int id, float duration, float delay, const FadeDone& done);
    static void breakEffectVolumeFade(const std::string& key);

    // Drops the registry, the music state and the cached mute flags (tests).
    static void resetSoundState();

    static std::vector<std::string> s_effectKeyVector;
    static std::vector<std::string> s_effectVector;
    static int s_bgMusicEffectId;
    static std::string s_currentBGMusic;
    static float s_bgMusicVolume;
    static bool s_bgMusicIsPlaying;
    static int s_bgMusicMute;
    static int s_effectMute;

    // ---- text ----
    static bool startWith(const std::string& text, const std::string& prefix);
    static bool endWith(const std::string& text, const std::string& suffix);
    static bool equals(const std::string& a, const std::string& b) { return a == b; }
    static bool replace(std::string& text, const std::string& from, const std::string& to);
    static std::string replace(const std::string& text, const std::string& from,
                               const std::string& to);
    static void replaceAll(std::string& text, const std::string& from, const std::string& to);
    static std::string replaceAll(const std::string& text, const std::string& from,
                                  const std::string& to);
    static void split(const std::string& text, const std::string& delimiters,
                      std::vector<std::string>& out);
    static void stringAddInt(std::string& text, int number, int digits);
    static std::string stringAddInt(const std::string& text, int number, int digits);
    static void parsePositionString(const std::string& text, float& x, float& y);
    static void parsePositionCString(const char* text, float& x, float& y);
    static eng::Color3B parseColorString(const std::string& text);
    static void parseIntString(const std::string& text, std::vector<int>& out);

    // ---- file names ----
    static std::vector<std::string> createFileList(const std::string& prefix, int count, int start,
                                                   int digits);
    static std::string createFileName(const std::string& prefix, int number, int digits,
                                      const char* extension = nullptr);
    static std::string createFileNameSuffix(const std::string& prefix, int first, int second,
                                            int digits);
    static std::string removeFileSuffix(const std::string& name, const std::string& suffix);
    static std::string addFileSuffix(const std::string& name, const std::string& suffix,
                                     const std::string& extra);
    static std::string addFileSuffix(const std::string& name, const std::string& suffix, int number);
    static std::string getFilePath(const std::string& path);
    static std::string getFileName(const std::string& path);
    static int getFileNameNo(const std::string& path);

    // ---- files and folders ----
    static bool fileExists(const std::string& name);
    static std::string getWritableFolderPath(const char* sub);
    static std::string getCachesFolderPath(const char* sub) { return getWritableFolderPath(sub); }
    static int deleteFile(const std::string& path);
    // False (and the target untouched) when the source cannot be read.
    static bool copyFile(const std::string& from, const std::string& to);
    static void getFolderFiles(const std::string& folder, std::vector<std::string>& out,
                               const std::string& suffix, int sortMode);

    // ---- time, randomness, throttling ----
    static int64_t millisecond();
    static std::string getSystemYMD();
    static std::string getSystemYMDHMS();
    static void randomize();  // seeds from the clock, unless a fixed seed was set
    // Seeds the generator once for the whole run (recorded and replayed sessions,
    // the autoplay bot); later randomize() calls leave it alone.
    static void setFixedRandomSeed(long seed);
    static bool hasFixedRandomSeed();
    static int randomInt(int n);
    static bool canClick(const std::string& key, int64_t intervalMs);
    static void resetClickThrottle();  // tests

    // ---- design and device coordinates ----
    static int design2RuntimeX(float x, YRAlignment alignment);
    static int design2RuntimeY(float y, YRAlignment alignment);
    static int design2RuntimeW(float w);
    static int design2RuntimeH(float h);
    static float runtime2DesignW(float w);
    static float runtime2DesignH(float h);

    // ---- angles and plane geometry ----
    static float radianToDegree(float r) { return r * 57.29578f; }
    static float degreeToRadian(float d) { return d * 0.017453292f; }
    static float twoPointRadian(const eng::Vec2& a, const eng::Vec2& b);
    static float twoPointRadianNormal(const eng::Vec2& a, const eng::Vec2& b);
    static float twoPointDegreeNormal(const eng::Vec2& a, const eng::Vec2& b);
    static float subDegree(float a, float b);
    static void zoomRect(eng::Rect& rect, float factor);

    // ---- nodes ----
    static eng::Rect calculateAABBInWorld(const eng::Node* node);
    static eng::Rect combineAABBInWorld(const eng::Rect& rect, const eng::Node* node);
    static eng::Rect combineAABBInWorld(std::initializer_list<const eng::Node*> nodes);
    static eng::Vec2 getNodeToWorldScale(const eng::Node* node);
    static float getNodeToWorldRotation(const eng::Node* node);
    static eng::Vec2 getNodeToWorldRotationXY(const eng::Node* node);
    static void setNodeAnchorPoint(eng::Node* node, const eng::Vec2& anchor);
    static void setNodeAnchorPoint2(eng::Node* node, const eng::Vec2& anchor);
    static std::vector<eng::Vec2> cloneCcpArray(const std::vector<eng::Vec2>& points) {
        return points;
    }
    static bool isVisibleInParent(const eng::Node* node);
    static eng::Node* findChildByTag(eng::Node* node, int tag);
    static eng::Node* findChildByNameStartWith(eng::Node* node, const std::string& prefix);
    static void showScene(eng::Scene* scene, float fadeTime);
    static void showScene(eng::TransitionScene* transition);

    // ---- curves ----
    struct BezierSegment {
        eng::Vec2 endPosition;
        eng::Vec2 controlPoint1;
        eng::Vec2 controlPoint2;
    };
    static void getPointVector(std::vector<eng::Vec2>& out, const eng::Vec2& p0,
                               const eng::Vec2& p1, const eng::Vec2& p2, const eng::Vec2& p3,
                               int spacing, int samples);
    static std::vector<std::vector<BezierSegment>> preReadBezierPlist(const std::string& file);
    static std::vector<std::vector<eng::Vec2>> readBezierPonitsFromPlist(const std::string& file,
                                                                          int spacing, int samples);
    // One list of autoreleased actions per curve, to be run in sequence.
    static std::vector<std::vector<eng::FiniteTimeAction*>> readBezierActionPlist(const std::string& file,
                                                                               float duration,
                                                                               bool closeLoop);

    // ---- particles ----
    static eng::ParticleSystem* playParticle(const char* file, eng::Node* parent, int zOrder, bool autoRemove,
                                             bool atCentre, const eng::Vec2& position, float scale,
                                             float rotation);

    // ---- screen capture mode: set while a node renders into an off-screen target ----
    static bool s_isCaptureScreen;
    static bool s_isCaptureScreenFrameSize;  // captured at the screen's pixels, not design units
    static eng::Vec2 s_isCaptureScreenOffset;

    // ---- capture: one last screenshot, rendered from a node or named by file ----
    // Renders `node` (anchor (0, 0), placed at the negated rectangle origin)
    // into a new RGBA8888 picture and keeps it; an empty `rect` is the visible
    // screen. With `frameSize` the picture has the screen's pixels, else
    // design units. Returns the texture cached under kLastScreenShotKey.
    static eng::Texture2D* captureScreen(eng::Node* node, const eng::Rect& rect, bool frameSize);
    static eng::Texture2D* captureScreen(eng::Node* node, bool frameSize);
    // Keeps the upright picture of a target the caller has drawn.
    static eng::Texture2D* captureScreenFromRender(eng::RenderTarget* renderTexture);
    // Keeps a file as the last screenshot; null (and nothing kept) when it does not load.
    static eng::Texture2D* captureScreenFromFile(const std::string& fileName);
    static eng::Texture2D* getLastScreenShotTexture();
    static eng::Image* getLastScreenShotImage();
    static const std::string& getLastScreenShotFileName();
    static void releaseLastScreenShot();
    // False without a last screenshot or when the file cannot be written.
    // `jpg` drops alpha (the extension picks PNG or JPEG); `unblend` undoes
    // the premultiplied alpha of a rendered picture first.
    static bool saveLastScreenShot(const std::string& fileName, bool jpg, bool unblend);
    // Into the temporary folder as "screenshot.jpg" / "screenshot.png"; the path, or "".
    static std::string saveLastScreenShot(bool jpg, bool unblend);
    // Into the album folder as prefix (without "/") + local YYYYMMDDhhmmss +
    // extension, then announced to the device; the path, or "" when nothing was written.
    static std::string saveLastScreenShotToSystemAlbum(const char* prefix, bool jpg, bool unblend);
    static constexpr const char* kLastScreenShotKey = "_K_YR_SC";

private:
    static std::map<std::string, int64_t> s_canClickLastTimeMap;
    static eng::Image* lastScreenShotImage;  // retained; at most one of these two is set
    static std::string lastScreenShotFileName;
};
