/*
 * Fills the sound catalogue from a table compiled into the program. InitData compares the current
 * language with the one the catalogue was last built for, then either leaves the catalogue alone
 * or empties it and copies each table row into a new SoundTemplate that it hands over to
 * SoundCatalogue. The record of what was built lives in static members of SoundCatalogue, so this
 * code keeps no state besides the constant table. Rows can be looked up by key only after InitData
 * has run, while tableRowCount reads the table itself and works before any build.
 */
#include "Classes/common/SoundTemplate.h"

#include <memory>

#include "Classes/common/ConfigLanguageSetting.h"

namespace {

// The table's own form of a catalogue row, with plain literals in place of std::string so that the
// table is constant data and strings are created only when InitData copies them. The rows are
// filled by position, so the order of these fields must match the order of the values in each
// entry; swapping duration and delay here would still compile and would turn every cut-off into a
// late start. There is no column for mode or volume.
struct Row {
    // The full key, group included: "P003:belt" is the name belt in the group P003. The same name
    // may appear in several groups, as wipe does in P003, P004 and P010, because the whole string
    // is what tells rows apart.
    const char* key;
    // The colon between two paths has to stand inside a literal, because adjacent literals are
    // glued together with nothing between them. "sound/General_dog01.mp3:" followed by
    // "sound/General_dog03.mp3" gives two paths; without that colon they would become one path
    // that names no listed file. A colon after the last path would add an empty piece, and a path
    // cannot contain a colon itself. One file may serve several keys, as sound/bind.mp3 does.
    const char* files;  // joined by ':'
    // Zero means the sound is not cut off. The controller counts in steps of 0.1 s, so a value
    // finer than that gains nothing; 0.6 is about six steps. Rows with a positive value here also
    // name themselves as exclusive, so the value sets how soon a sound asked for on every move can
    // start again.
    float duration;
    // Zero means the sound starts at once. With a positive value the play call returns before the
    // sound is heard: "Start:start_aside" waits 3.5 s, about 35 controller steps. No row here has
    // both a delay and a duration.
    float delay;
    // The rows that set this have a duration of 0, so no time limit from the table ends them. A
    // looping effect such as "P009:fan" therefore needs an explicit stop from whoever started it.
    bool loop;
    // An empty string names no key, so such a row can be started again while it is still playing
    // and the two playings may overlap. Keys are written in full, group included. When a row is
    // copied under a new key, this column has to change with it, as in "P005:bind" and
    // "P005:bind1": a copy still naming the old key would wait for the old sound and would not
    // hold back its own repeats.
    const char* exclusiveKeys;
};

// Every sound key of the game. Rows that name their own key as exclusive are
// the rubbing and wiping snippets: asked for on every move, restarted only
// once the last one has ended or been cut off.
const Row kRows[] = {
    {"General:sfx_01", "sound/General_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"General:sfx_02", "sound/General_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"General:sfx_03", "sound/General_sfx_03.mp3", 0.6f, 0.0f, false, "General:sfx_03"},
    {"General:sfx_04", "sound/General_wrong.mp3", 0.0f, 0.0f, false, ""},
    {"General:correct", "sound/General_correct.mp3", 0.0f, 0.0f, false, ""},
    {"General:step", "sound/General_step.mp3", 0.0f, 0.0f, false, ""},
    {"General:change", "sound/General_change.mp3", 0.0f, 0.0f, false, ""},
    {"General:finish01", "sound/General_finish01.mp3", 1.0f, 0.0f, false, "General:finish01"},
    {"General:finish02", "sound/General_finish02.mp3", 0.0f, 0.0f, false, ""},
    {"General:atomizing", "sound/General_atomizing.mp3", 0.0f, 0.0f, false, ""},
    {"General:dog_nromal",
     "sound/General_dog01.mp3:"
     "sound/General_dog03.mp3",
     0.0f, 0.6f, false, ""},
    {"General:eat", "sound/General_eat.mp3", 0.0f, 0.0f, false, ""},
    {"General:spray", "sound/General_spray.mp3", 0.0f, 0.0f, false, ""},
    {"General:light", "sound/General.mp3", 0.0f, 0.0f, false, ""},
    {"General:shake", "sound/General_shake.mp3", 0.0f, 0.0f, false, ""},
    {"General:puzzle_first", "sound/voice_puzzle_first.mp3", 0.0f, 0.0f, false, ""},
    {"General:puzzle", "sound/General_puzzle.mp3", 0.0f, 0.0f, false, ""},
    {"General:pickup", "sound/General_pickup.mp3", 0.0f, 0.0f, false, ""},
    {"General:puzzlemove", "sound/General_puzzlemove.mp3", 0.0f, 0.0f, false, ""},
    {"General:choose", "sound/General_choose.mp3", 0.0f, 0.0f, false, ""},
    {"General:choosecar", "sound/General_choosecar.mp3", 0.0f, 0.2f, false, ""},
    {"Loading:car_run", "sound/Loading_car_run.mp3", 0.0f, 0.0f, false, ""},
    {"Common:button", "sound/button.mp3", 0.0f, 0.0f, false, ""},
    {"Common:button2", "sound/button2.mp3", 0.0f, 0.0f, false, ""},
    {"Common:popup", "sound/popup.mp3", 0.0f, 0.0f, false, ""},
    {"Common:close", "sound/close.mp3", 0.0f, 0.0f, false, ""},
    {"Common:camera", "sound/camera.wav", 0.0f, 0.0f, false, ""},
    {"Start:start_aside", "sound/voice_start_aside.mp3", 0.0f, 3.5f, false, ""},
    {"Start:LOGO", "sound/Start_LOGO.mp3", 0.0f, 1.2f, false, ""},
    {"Start:environmental1", "sound/Start_environmental1.mp3", 0.0f, 0.0f, false, ""},
    {"MainScene:map_aside1", "sound/voice_map_aside1.mp3", 0.0f, 0.0f, false, ""},
    {"MainScene:map_aside2", "sound/voice_map_aside2_1.mp3", 0.0f, 0.0f, false, ""},
    {"MainScene:environmental2", "sound/environmental2.mp3", 0.0f, 0.0f, false, ""},
    {"MainScene:car_run", "sound/MainScene_car_run.mp3", 0.0f, 0.0f, false, ""},
    {"MainScene:buy", "sound/MainScene_buy.mp3", 0.0f, 0.0f, false, ""},
    {"MainScene:new", "sound/MainScene_new.mp3", 0.0f, 0.0f, false, ""},
    {"MainScene:seagull",
     "sound/MainScene_seagull01.mp3:"
     "sound/MainScene_seagull02.mp3:"
     "sound/MainScene_seagull03.mp3",
     0.0f, 0.0f, false, ""},
    {"MainScene:map_vehicle", "sound/voice_map_aside2_2.mp3", 0.0f, 0.0f, false, ""},
    {"MainScene:building", "sound/MainScene_building.mp3", 0.0f, 0.0f, false, ""},
    {"MainScene:tips", "sound/mind.mp3", 0.0f, 0.0f, false, ""},
    {"Game:gamewin_aside",
     "sound/voice_gamewin_1.mp3:"
     "sound/voice_gamewin_2.mp3:"
     "sound/voice_gamewin_3.mp3",
     0.0f, 0.0f, false, ""},
    {"Game:move", "sound/MainScene_building.mp3", 0.0f, 0.0f, false, ""},
    {"Game:star", "sound/General_step.mp3", 0.0f, 0.0f, false, ""},
    {"Game:tray", "sound/Game_tray.mp3", 0.0f, 0.0f, false, ""},
    {"Game:throw", "sound/Game_throw.mp3", 0.0f, 0.0f, false, ""},
    {"Game:father_thx", "sound/voice_father_thx01.mp3", 0.0f, 0.0f, false, ""},
    {"Game:mother_thx",
     "sound/voice_mother_thx_1.mp3:"
     "sound/voice_mother_thx_2.mp3:"
     "sound/voice_mother_thx_3.mp3",
     0.0f, 0.0f, false, ""},
    {"Game:sister_thx",
     "sound/voice_sister_thx_1.mp3:"
     "sound/voice_sister_thx_2.mp3:"
     "sound/voice_sister_thx_3.mp3",
     0.0f, 0.0f, false, ""},
    {"Game:brother_thx", "sound/voice_brother_thx01.mp3", 0.0f, 0.0f, false, ""},
    {"Game:father_happy",
     "sound/voice_father_happy01.mp3:"
     "sound/voice_father_happy02.mp3:"
     "sound/voice_father_happy03.mp3",
     0.0f, 0.0f, false, ""},
    {"Game:mother_happy",
     "sound/voice_mother_happy01.mp3:"
     "sound/voice_mother_happy02.mp3:"
     "sound/voice_mother_happy03.mp3",
     0.0f, 0.0f, false, ""},
    {"Game:sister_happy",
     "sound/voice_sister_happy01.mp3:"
     "sound/voice_sister_happy02.mp3:"
     "sound/voice_sister_happy03.mp3",
     0.0f, 0.0f, false, ""},
    {"Game:brother_happy",
     "sound/voice_brother_happy01.mp3:"
     "sound/voice_brother_happy02.mp3:"
     "sound/voice_brother_happy03.mp3",
     0.0f, 0.0f, false, ""},
    {"P001:P001_aside", "sound/voice_P001_aside.mp3", 0.0f, 0.0f, false, ""},
    {"P001:P001_tip", "sound/voice_P001_tip.mp3", 0.0f, 0.0f, false, ""},
    {"P001:walk", "sound/move.mp3", 0.0f, 0.5f, false, ""},
    {"P001:suitcaseopen", "sound/P001_suitcaseopen.mp3", 0.0f, 0.0f, false, ""},
    {"P001:suitcaseclose", "sound/P001_suitcaseclose.mp3", 0.0f, 0.0f, false, ""},
    {"P002:P002_aside", "sound/voice_P002_aside.mp3", 0.0f, 0.0f, false, ""},
    {"P002:P002_tip", "sound/voice_P002_tip.mp3", 0.0f, 0.0f, false, ""},
    {"P002:door", "sound/P002_door.mp3", 0.0f, 0.0f, false, ""},
    {"P002:pay", "sound/P002_pay.mp3", 0.0f, 0.0f, false, ""},
    {"P002:sign", "sound/P002_sign.mp3", 0.0f, 0.0f, false, ""},
    {"P002:reset", "sound/reset.mp3", 0.0f, 0.0f, false, ""},
    {"P003:P003_aside", "sound/voice_P003_aside.mp3", 0.0f, 0.0f, false, ""},
    {"P003:P003_go", "sound/voice_P003_go.mp3", 0.0f, 0.0f, false, ""},
    {"P003:P003_tip", "sound/voice_P003_tip.mp3", 0.0f, 0.0f, false, ""},
    {"P003:belt", "sound/P003_belt.mp3", 0.6f, 0.0f, false, "P003:belt"},
    {"P003:brother_eaten", "sound/General_eat.mp3", 1.0f, 0.0f, false, "P003:brother_eaten"},
    {"P003:wipe", "sound/P003_wipe.mp3", 0.7f, 0.0f, false, "P003:wipe"},
    {"P003:car", "sound/P003_car.mp3", 0.0f, 0.0f, false, ""},
    {"P003:tips", "sound/tips.mp3", 0.0f, 0.0f, false, ""},
    {"P003:belton", "sound/P003_belton.mp3", 0.0f, 0.0f, false, ""},
    {"P003:dog", "sound/General_dog01.mp3:sound/General_dog03.mp3", 0.0f, 0.6f, false, ""},
    {"P004:P004_aside", "sound/voice_P004_aside.mp3", 0.0f, 0.0f, false, ""},
    {"P004:P004_tip", "sound/voice_P004_tip.mp3", 0.0f, 0.0f, false, ""},
    {"P004:cleaner", "sound/P004_cleaner.mp3", 0.0f, 0.0f, true, ""},
    {"P004:clean", "sound/P004_clean.mp3", 0.5f, 0.0f, false, "P004:clean"},
    {"P004:father_cry",
     "sound/voice_P004_father_cry01.mp3:"
     "sound/voice_P004_father_cry02.mp3",
     0.0f, 0.0f, false, ""},
    {"P004:wipe", "sound/wipe.mp3", 0.7f, 0.0f, false, "P004:wipe"},
    {"P004:father_thx",
     "sound/voice_P004_father_thx01.mp3:"
     "sound/voice_P004_father_thx02.mp3",
     0.0f, 0.0f, false, ""},
    {"P004:sew", "sound/P004_sew.mp3", 0.0f, 0.0f, false, ""},
    {"P004:car_run", "sound/P004_car_run.mp3", 0.0f, 0.0f, false, ""},
    {"P005:P005_aside", "sound/voice_P005_aside.mp3", 0.0f, 0.0f, false, ""},
    {"P005:P005_tip", "sound/voice_P005_tip.mp3", 0.0f, 0.0f, false, ""},
    {"P005:bug", "sound/P005_bug.mp3", 0.0f, 0.0f, false, ""},
    {"P005:shear", "sound/cut_shear.mp3", 0.6f, 0.0f, false, "P005:shear"},
    {"P005:xRay", "sound/P005_xRay.mp3", 1.0f, 0.0f, false, "P005:xRay"},
    {"P005:pour", "sound/P005_pour.mp3", 0.0f, 0.4f, false, ""},
    {"P005:waggle", "sound/General_shake.mp3", 0.0f, 0.6f, false, ""},
    {"P005:glue", "sound/P005_glue.mp3", 0.6f, 0.0f, false, "P005:glue"},
    {"P005:paste", "sound/P005_glue.mp3", 0.0f, 0.0f, false, ""},
    {"P005:xRay_findout", "sound/tips.mp3", 0.0f, 0.0f, false, ""},
    {"P005:bind", "sound/bind.mp3", 0.6f, 0.0f, false, "P005:bind"},
    {"P005:drink", "sound/P005_drink.mp3", 0.0f, 0.2f, false, ""},
    {"P005:bind1", "sound/bind.mp3", 0.6f, 0.0f, false, "P005:bind1"},
    {"P005:spoon", "sound/P005_spoon.mp3", 0.0f, 0.5f, false, ""},
    {"P005:glass", "sound/P005_glass.mp3", 0.0f, 1.6f, false, ""},
    {"P006:P006_aside", "sound/voice_P006_aside.mp3", 0.0f, 0.0f, false, ""},
    {"P006:P006_tip", "sound/voice_P006_tip.mp3", 0.0f, 0.0f, false, ""},
    {"P006:scroll", "sound/P006_scroll.mp3", 0.0f, 0.0f, false, ""},
    {"P006:topple", "sound/P006_spade.mp3", 0.0f, 0.0f, false, ""},
    {"P006:spade", "sound/P006_topple.mp3", 0.7f, 0.0f, false, "P006:spade"},
    {"P006:water", "sound/P006_water.mp3", 0.0f, 0.0f, false, ""},
    {"P006:draw", "sound/P006_draw.mp3", 0.7f, 0.0f, false, "P006:draw"},
    {"P006:color", "sound/P006_color.mp3", 0.0f, 0.0f, false, ""},
    {"P006:reset", "sound/reset.mp3", 0.0f, 0.0f, false, ""},
    {"P007:P007_aside", "sound/voice_P007_aside.mp3", 0.0f, 0.0f, false, ""},
    {"P007:P007_tip", "sound/voice_P007_tip.mp3", 0.0f, 0.0f, false, ""},
    {"P007:rope", "sound/General_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"P007:ropeDown", "sound/P007_ropedown.mp3", 0.0f, 0.0f, false, ""},
    {"P007:ropeUp", "sound/P007_ropeup.mp3", 0.5f, 0.0f, false, "P007:ropeUp"},
    {"P007:drop", "sound/P007_drop.mp3", 0.0f, 0.0f, false, ""},
    {"P007:wind", "sound/P007_wind.mp3", 0.0f, 0.0f, true, ""},
    {"P007:thaw", "sound/P007_thaw.mp3", 0.0f, 0.0f, false, ""},
    {"P007:ropebutton", "sound/P007_ropebutton.mp3", 0.0f, 0.0f, false, ""},
    {"P007:sand", "sound/P006_topple.mp3", 0.0f, 0.0f, false, ""},
    {"P007:bucket", "sound/P006_spade.mp3", 0.0f, 0.0f, false, ""},
    {"P008:P008_aside", "sound/voice_P008_aside.mp3", 0.0f, 0.0f, false, ""},
    {"P008:P008_tip", "sound/voice_P008_tip.mp3", 0.0f, 0.0f, false, ""},
    {"P008:shear", "sound/cut_shear.mp3", 0.0f, 0.0f, true, ""},
    {"P008:hammer", "sound/P008_hammer.mp3", 0.0f, 0.0f, false, ""},
    {"P008:struggle", "sound/P008_struggle.mp3", 0.0f, 0.0f, false, ""},
    {"P008:bind", "sound/bind.mp3", 0.6f, 0.0f, false, "P008:bind"},
    {"P008:brother_cry",
     "sound/voice_P008_brother_cry01.mp3:"
     "sound/voice_P008_brother_cry02.mp3",
     0.0f, 0.0f, false, ""},
    {"P008:drag", "sound/P008_drag.mp3", 0.0f, 0.0f, false, ""},
    {"P008:put", "sound/P008_put.mp3", 0.0f, 0.0f, false, ""},
    {"P008:dizzy", "sound/P008_dizzy.mp3", 0.0f, 0.0f, false, ""},
    {"P008:unguent", "sound/P008_unguent.mp3", 0.5f, 0.0f, false, "P008:unguent"},
    {"P009:P009_aside", "sound/voice_P009_aside.mp3", 0.0f, 0.0f, false, ""},
    {"P009:P009_tip", "sound/voice_P009_tip.mp3", 0.0f, 0.0f, false, ""},
    {"P009:thermometer", "sound/P009_thermometer.mp3", 0.0f, 0.0f, false, ""},
    {"P009:warm", "sound/P009_warm.mp3", 0.0f, 0.0f, false, ""},
    {"P009:fan", "sound/P009_fan.mp3", 0.0f, 0.0f, true, ""},
    {"P009:unguent", "sound/P008_unguent.mp3", 0.5f, 0.0f, false, "P009:unguent"},
    {"P009:milk", "sound/P009_milk.mp3", 0.0f, 0.0f, false, ""},
    {"P009:inhale", "sound/P009_inhale.mp3", 0.0f, 0.2f, false, ""},
    {"P009:fruit", "sound/fruit.mp3", 0.0f, 0.3f, false, ""},
    {"P009:stir", "sound/P009_stir.mp3", 0.0f, 0.3f, false, ""},
    {"P009:juice", "sound/P009_juice.mp3", 0.0f, 1.0f, false, ""},
    {"P009:thaw", "sound/P009_thaw.mp3", 0.0f, 0.0f, false, ""},
    {"P009:medicine", "sound/P009_medicine.mp3", 0.0f, 0.0f, false, ""},
    {"P009:tips", "sound/tips.mp3", 0.0f, 0.6f, false, ""},
    {"P009:mask", "sound/bind.mp3", 0.6f, 0.0f, false, "P009:mask"},
    {"P009:maskwipe", "sound/P003_wipe.mp3", 0.7f, 0.0f, false, "P009:maskwipe"},
    {"P009:close", "sound/P009_close.mp3", 0.0f, 0.3f, false, ""},
    {"P010:P010_aside", "sound/voice_P010_aside.mp3", 0.0f, 0.0f, false, ""},
    {"P010:P010_tip", "sound/voice_P010_tip.mp3", 0.0f, 0.0f, false, ""},
    {"P010:sweep", "sound/P010_sweep1.mp3:sound/P010_sweep2.mp3", 0.7f, 0.0f, false, "P010:sweep"},
    {"P010:open", "sound/P010_open.mp3", 0.0f, 0.0f, false, ""},
    {"P010:wipe", "sound/P010_wipe.mp3", 0.7f, 0.0f, false, "P010:wipe"},
    {"P010:ship", "sound/P010_ship.mp3", 0.0f, 0.0f, false, ""},
    {"P010:drag", "sound/P010_drag.mp3", 0.0f, 0.0f, false, ""},
    {"P010:window", "sound/General_correct.mp3", 0.0f, 0.0f, false, ""},
    {"P010:window_pick", "sound/General_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    {"P010:garbage", "sound/General_finish01.mp3", 0.0f, 0.0f, false, ""},
    {"P010:pick", "sound/P010_pick.mp3", 0.0f, 0.0f, false, ""},
    {"P011:P011_aside", "sound/voice_P011_aside.mp3", 0.0f, 0.0f, false, ""},
    {"P011:P011_tip", "sound/voice_P011_tip.mp3", 0.0f, 0.0f, false, ""},
    {"P011:mind", "sound/mind.mp3", 0.0f, 0.0f, false, ""},
    {"Puzzle:no", "sound/voice_puzzle_no.mp3", 0.0f, 0.0f, false, ""},
    {"Puzzle:put", "sound/voice_puzzle_put.mp3", 0.0f, 0.0f, false, ""},
    {"Puzzle:puton", "sound/General_correct.mp3", 0.0f, 0.0f, false, ""},
    {"Puzzle:reset", "sound/reset.mp3", 0.0f, 0.0f, false, ""},
    {"BGM:BGM_1", "sound/BGM_1.mp3", 0.0f, 0.0f, false, ""},
    {"BGM:BGM_2", "sound/BGM_2.mp3", 0.0f, 0.0f, false, ""},
    {"BGM:BGM_3", "sound/BGM_3.mp3", 0.0f, 0.0f, false, ""},
    {"BGM:BGM_4", "sound/BGM_4.mp3", 0.0f, 0.0f, false, ""},
    {"BGM:BGM_5", "sound/BGM_5.mp3", 0.0f, 0.0f, false, ""},
    {"BGM:music1", "sound/music1.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:music2", "sound/music2.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:music3", "sound/music3.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:music4", "sound/music4.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:music5", "sound/music5.mp3", 0.0f, 0.0f, true, ""},
};

}  // namespace

// Counts what is written in the table, not what the catalogue holds, so the result is the same
// before and after InitData and for every language.
int SoundTemplate::tableRowCount() {
    // Total bytes divided by the bytes of one row gives the count at compile time, so adding a row
    // needs no change here. This works only while kRows is a true array; for a pointer or a
    // container the division would give a meaningless number.
    return static_cast<int>(sizeof kRows / sizeof kRows[0]);
}

// Meant to be called as often as wanted. The first call builds, a second call in the same language
// returns at the check, and a call after the language has changed builds everything again. A
// rebuild creates new row objects even though their contents come out the same, so code should not
// keep a pointer to a row across a language change.
void SoundTemplate::InitData() {
    const std::string language = ConfigLanguageSetting::instance()->getCurLanguageName();
    // Both tests are needed. The flag covers the time before the first build, when the stored
    // language says nothing about the contents; the language covers a later switch, when the flag
    // is still set but belongs to the earlier build.
    if (SoundCatalogue::isInstance && SoundCatalogue::lastLoadLanguage == language) return;

    // Emptying comes first, since otherwise a rebuild would insert each key a second time beside
    // the rows of the previous language. The two fields are written after this call, so they
    // describe the new build whatever clearing does to them.
    SoundCatalogue::clear();
    SoundCatalogue::lastLoadLanguage = language;
    // Set before the rows go in, so a nested InitData call during the fill would return at the
    // check above instead of starting over. Until the loop ends the flag runs ahead of the
    // contents, so the catalogue should be read only once this function has returned.
    SoundCatalogue::isInstance = true;
    // The same files serve every language.
    for (const Row& row : kRows) {
        // A fresh object per row starts with the defaults of SoundTemplate, and mode and volume
        // keep them: every built-in row ends up with "NoRepetitionRandom" and a volume of 1. A new
        // column in Row needs its own assignment below, or its values would be silently ignored.
        auto sound = std::make_unique<SoundTemplate>();
        // Copies the text into a std::string, which must not be made from a null pointer. A text
        // column with nothing to say therefore holds "" and not nullptr.
        sound->key = row.key;
        sound->files = row.files;
        sound->duration = row.duration;
        sound->delay = row.delay;
        sound->loop = row.loop;
        sound->exclusiveKeys = row.exclusiveKeys;
        // Passes ownership on and leaves `sound` null, so each field has to be set before this
        // line. That matters most for the key, since insert receives nothing else to tell the row
        // by.
        SoundCatalogue::insert(std::move(sound));
    }
}
