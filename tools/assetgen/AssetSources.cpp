/*
 * Builds a whole resource pack from a source folder: fonts, pictures, jigsaw pieces, skeletons,
 * particles, hand-made files and sounds go into one Pack, and the writes made here give each file
 * its rule text. The order matters. The palette and fonts must be loaded before anything is
 * painted, the painter is told of every picture recipe before it renders, and hand-made files come
 * after the recipes so that a name made twice is noticed. A bad source line or unreadable file
 * throws up to generatePack, which prints the message and returns false without finishing the
 * pack.
 */
#include "AssetSources.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "BitmapFontRecipe.h"
#include "EmojiSet.h"
#include "ImageRecipe.h"
#include "JigsawCut.h"
#include "Pack.h"
#include "Palette.h"
#include "ParticleRecipe.h"
#include "SkeletonRig.h"
#include "SoundBank.h"
#include "SourceText.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;

// Files under a folder with one extension, sorted so runs are repeatable.
std::vector<std::string> listFiles(const std::string& folder, const std::string& extension) {
    // A folder that does not exist gives an empty list and no error, so a source tree may leave
    // out skeletons/ or particles/. An empty extension takes every regular file; otherwise it must
    // include the dot, as in ".rig".
    std::vector<std::string> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file()) continue;
        std::string path = entry.path().string();
        if (extension.empty() || entry.path().extension() == extension) files.push_back(path);
    }
    // The order in which a directory is walked is unspecified, and recipes are parsed and files
    // written in the order of this list.
    std::sort(files.begin(), files.end());
    return files;
}

// A picture of 64 by 32 that is not opaque and has noBlack set gives "png size=64x32 alpha
// no-black".
std::string imageRules(const ImageRecipe& r) {
    // An opaque picture is saved without an alpha channel; every other keeps one.
    std::string rules = "png size=" + std::to_string(r.width) + "x" + std::to_string(r.height);
    rules += r.rules.opaque ? " opaque" : " alpha";
    if (r.rules.noBlack) rules += " no-black";
    return rules;
}

// Fonts and their licence come from the system's font package: the labels
// are drawn with the same files the pack ships. Bitmap fonts are drawn from
// them once both are loaded.
void copyFonts(const std::string& listPath, const Palette& palette, Fonts* fonts, Pack* pack) {
    std::string regular, bold;
    std::vector<BitmapFontRecipe> bitmaps;
    for (const SourceLine& line : readSourceLines(listPath)) {
        const std::string& kind = line.words[0];
        if (kind == "bitmap") {
            // Only parsed here and drawn after the loop, so a bitmap line may stand above the font
            // lines it depends on.
            bitmaps.push_back(parseBitmapFontLine(line, palette));
            continue;
        }
        Fields f(line, 1);
        std::string name, from;
        if (kind == "font") {
            std::string role = f.word(0);
            name = f.word(1);
            from = f.word(2);
            if (role == "regular") regular = from;
            else if (role == "bold") bold = from;
            else line.fail("a font is 'regular' or 'bold'");
        } else if (kind == "file") {
            name = f.word(0);
            from = f.word(1);
        } else {
            line.fail("a font line is 'font regular|bold <pack name> <file>', 'file <pack name> <file>' or "
                      "'bitmap <pack name>.fnt regular|bold [settings]'");
        }
        f.finish();
        std::string bytes;
        if (!readFile(from, &bytes)) line.fail("cannot read " + from + " (is fonts-dejavu-core installed?)");
        // The rule follows the name in the pack, not the file it was read from, and the match is
        // case-sensitive: ".TTF" is listed as a plain "file".
        std::string ext = fs::path(name).extension().string();
        if (!pack->write(name, bytes, ext == ".ttf" ? "ttf" : "file")) line.fail("cannot write " + name);
    }
    // Both weights are required even when no bitmap font is asked for, because the painter uses
    // the same Fonts object.
    if (regular.empty() || bold.empty()) throw SourceError(listPath + ": name a regular and a bold font");
    if (!fonts->load(regular, bold)) throw SourceError(listPath + ": FreeType cannot open the fonts");
    for (const BitmapFontRecipe& recipe : bitmaps) makeBitmapFont(recipe, *fonts, pack);
}

// Every file outside the generator's own source folders (hand-written
// layouts, an artist's finished pictures) goes into the pack as it is,
// under the same path.
bool isGeneratorSource(const std::string& name) {
    // The closing slash makes these match whole folder names: "images/a.recipe" is a source,
    // "images2/a.png" is not. README files are left out only at the top level, so "docs/README.md"
    // is copied.
    static const char* kSourceFolders[] = {"images/", "skeletons/", "particles/", "sounds/", "fonts/"};
    for (const char* folder : kSourceFolders) {
        if (name.rfind(folder, 0) == 0) return true;
    }
    return name == "palette.txt" || name == "CMakeLists.txt" || name.rfind("README", 0) == 0;
}

void copyVerbatim(const std::string& folder, Pack* pack) {
    for (const std::string& path : listFiles(folder, "")) {
        // The generic form has forward slashes on every platform, which the folder prefixes and
        // the "/." test below rely on.
        std::string name = fs::relative(path, folder).generic_string();
        // The first character catches ".git/config", and the search for "/." catches a hidden file
        // or folder deeper down, such as "ui/.cache/a".
        if (isGeneratorSource(name) || name[0] == '.' || name.find("/.") != std::string::npos) continue;
        std::string bytes;
        if (!readFile(path, &bytes)) throw SourceError(path + ": cannot read the file");
        // This works only because the recipes have already been written; copying earlier would let
        // the clash go unseen at this point.
        if (pack->isListed(name)) {
            throw SourceError(path + ": " + name + " is also made by a recipe; remove one of the two");
        }
        std::string ext = fs::path(name).extension().string();
        // A copied picture gets plain "png", with no size or alpha rule, since no recipe states
        // what these should be. Extensions not named below stay "file".
        std::string rules = "file";
        if (ext == ".json") rules = "json";
        if (ext == ".plist") rules = "plist";
        if (ext == ".png") rules = "png";
        if (!pack->write(name, bytes, rules)) throw SourceError(path + ": cannot copy it into the pack");
    }
}

}  // namespace

bool generatePack(const GenerateOptions& options) {
    Pack pack(options.out);
    try {
        Palette palette;
        palette.load(options.source + "/palette.txt");
        Fonts fonts;
        copyFonts(options.source + "/fonts/fonts.txt", palette, &fonts, &pack);

        ImagePainter painter(palette, fonts);
        EmojiSet emoji;
        painter.setEmojiSet(&emoji, options.emoji);
        std::vector<ImageRecipe> images;
        std::vector<JigsawRecipe> jigsaws;
        for (const std::string& path : listFiles(options.source + "/images", ".recipe")) {
            std::vector<SourceLine> lines = readSourceLines(path);
            // The loop has no step of its own: a jigsaw line moves i on by one, and
            // parseImageBlock gets its address to move it past the whole block.
            for (size_t i = 0; i < lines.size();) {
                if (lines[i].words[0] == "jigsaw") {
                    jigsaws.push_back(parseJigsawLine(lines[i++]));
                    continue;
                }
                if (lines[i].words[0] != "image") lines[i].fail("expected 'image <name> <w>x<h>'");
                ImageRecipe recipe = parseImageBlock(lines, &i, 1);
                // The list holds the recipes of earlier files too, so a duplicate is found across
                // files and the message names the place of the first one.
                for (const ImageRecipe& other : images) {
                    if (other.name == recipe.name) recipe.header.fail(recipe.name + " is already made by " +
                                                                      other.header.file + ":" +
                                                                      std::to_string(other.header.number));
                }
                painter.remember(recipe);
                images.push_back(recipe);
            }
        }
        for (const ImageRecipe& recipe : images) {
            if (!pack.write(recipe.name, painter.renderPng(recipe), imageRules(recipe))) {
                recipe.header.fail("cannot write " + recipe.name);
            }
        }
        // Jigsaws wait until all recipes are read, so a jigsaw line may come before the picture it
        // cuts or sit in another file.
        for (const JigsawRecipe& jigsaw : jigsaws) cutJigsaw(jigsaw, images, painter, &pack);
        for (const std::string& path : listFiles(options.source + "/skeletons", ".rig")) {
            compileRig(path, painter, &pack, options.preview);
        }
        for (const std::string& path : listFiles(options.source + "/particles", ".particle")) {
            std::string texture;
            compileParticle(path, palette, &pack, &texture);
        }
        copyVerbatim(options.source, &pack);

        // Without sound generation, the pack is told to keep its earlier entries under "sound/".
        // This is the pack's folder name, not the source folder "sounds".
        if (!options.sounds) pack.keepPrevious("sound/");
        if (options.sounds) {
            std::vector<SoundJob> jobs = planSounds(options.source + "/sounds");
            if (!runSoundJobs(jobs, options.cache, options.jobs, &pack)) {
                std::fprintf(stderr, "assetgen: some sounds failed; the pack is incomplete\n");
                return false;
            }
        }
    } catch (const SourceError& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return false;
    } catch (const std::exception& e) {
        // Walking the folders can throw filesystem errors as well as SourceError, and those end
        // here.
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return false;
    }
    // Reached only when every step above succeeded; each failure returns before the pack is
    // finished.
    if (!pack.finish()) return false;
    std::printf("assetgen: %zu files in %s\n", pack.fileCount(), options.out.c_str());
    return true;
}

}  // namespace assetgen
