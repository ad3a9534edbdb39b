#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class FileUtils;
class DataReader;
}  // namespace eng

// Reads scrambled resource files as if they were plain. Once enabled, every
// whole-file read of the file utilities (pictures, layouts, skeletons, atlases,
// property lists, fonts, sounds) is unscrambled on the way when the file ends
// with the scrambled-file trailer (0xAF 'Q' 'V'); plain files pass unchanged,
// so the two kinds can be mixed. The game ships plain files and enables it only
// when asked to (--scrambled). Enable it before any loading starts.
//
// Scrambling is the same XOR, so one routine does both (tools/scramble uses it).
class QVDecryptFileUtils {
public:
    static QVDecryptFileUtils* getInstance();

    // The key scrambled packs are made with: PELMORA_RESOURCE_KEY when set,
    // else kDefaultKey. The scrambling tool and the game read it the same way.
    static constexpr const char* kDefaultKey = "pelmora-seaside-trip";
    static std::string keyFromSettings();

    // With `enabled`, builds the key table from `key` (not empty) and puts the
    // unscrambling reader in front of the file utilities; without, hands reads
    // back to the plain reader. False (and nothing changed) for an empty key.
    bool setDecryptEnabled(bool enabled, const std::string& key);
    bool isDecryptEnabled() const { return enabled_; }
    eng::FileUtils* getFileUtilsInstance() const;

    // Unscrambles `data` in place when it carries the trailer, dropping the
    // trailer; any other buffer is left as it is. Uses the table last built.
    void decryptData(std::vector<uint8_t>& data) const;

    // The table for `key`: 256 entries from a running sum over the key's bytes.
    using KeyTable = std::array<uint8_t, 256>;
    static KeyTable makeKeyTable(const std::string& key);
    // Scrambles or unscrambles the first `size` bytes in place with `table`.
    static void scrambleBytes(uint8_t* bytes, size_t size, const KeyTable& table);
    // A scrambled pack carries this file, holding kKeyCheckText scrambled, so a
    // wrong key is told at start-up instead of showing as broken pictures.
    static constexpr const char* kKeyCheckFile = "scrambled.check";
    static constexpr const char* kKeyCheckText = "pelmora scrambled pack\n";
    // With the layer enabled: whether the pack's check file reads back. False
    // with `*why` when it does not; true (and a warning) when there is none.
    bool keyFitsPack(std::string* why) const;

    // Whether the buffer ends with the trailer (and is longer than 2 bytes).
    static bool hasTrailer(const std::vector<uint8_t>& data);
    // A plain buffer made into a scrambled file: scrambled bytes, then the trailer.
    static std::vector<uint8_t> scrambled(const std::vector<uint8_t>& plain, const KeyTable& table);

private:
    QVDecryptFileUtils() = default;

    KeyTable table_{};  // all 0 until enabled
    bool enabled_ = false;
};

