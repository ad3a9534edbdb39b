#include "framework/platform/QVDecryptFileUtils.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/DataReader.h"
#include "engine/platform/FileUtils.h"

namespace {

constexpr const char* kTag = "QVDecryptFileUtils";
// Any values work as long as the scrambling tool and the reader agree; they do,
// because both call scrambleBytes.
constexpr uint32_t kStartSum = 0x5A3C;
constexpr uint32_t kTableModulus = 251;
constexpr uint32_t kByteModulus = 253;
constexpr size_t kShortestPeriod = 17;
constexpr size_t kPeriodSpread = 200;  // periods run from 17 to 216, inside the 256 entries
constexpr uint8_t kTrailer[3] = {0xAF, 'Q', 'V'};

}  // namespace

// The reader the layer installs: the plain reader, then the unscrambling. It
// keeps its own copy of the key table, so loader threads that started with it
// never see the table change under them.
class QVDecryptFileUtilsImpl : public eng::DataReader {
public:
    explicit QVDecryptFileUtilsImpl(const QVDecryptFileUtils::KeyTable& table) : table_(table) {}

    bool readFile(const std::string& fullPath, std::vector<uint8_t>* out) override {
        if (!plain_.readFile(fullPath, out)) return false;  // an empty read passes through
        if (!QVDecryptFileUtils::hasTrailer(*out)) return true;
        QVDecryptFileUtils::scrambleBytes(out->data(), out->size() - 3, table_);
        out->resize(out->size() - 3);
        return true;
    }

private:
    eng::PlainDataReader plain_;
    const QVDecryptFileUtils::KeyTable table_;
};

QVDecryptFileUtils* QVDecryptFileUtils::getInstance() {
    static QVDecryptFileUtils instance;
    return &instance;
}

std::string QVDecryptFileUtils::keyFromSettings() {
    const char* key = std::getenv("PELMORA_RESOURCE_KEY");
    return key && *key ? key : kDefaultKey;
}

eng::FileUtils* QVDecryptFileUtils::getFileUtilsInstance() const { return eng::FileUtils::getInstance(); }

bool QVDecryptFileUtils::setDecryptEnabled(bool enabled, const std::string& key) {
    if (!enabled) {
        enabled_ = false;
        getFileUtilsInstance()->setDataReader(nullptr);  // the plain reader again
        return true;
    }
    if (key.empty()) {
        eng::logError(kTag, "an empty key cannot unscramble anything; resource files stay as they are read");
        return false;
    }
    table_ = makeKeyTable(key);
    enabled_ = true;
    getFileUtilsInstance()->setDataReader(std::make_shared<QVDecryptFileUtilsImpl>(table_));
    // Names of files already looked up stay right; cached bytes do not exist.
    return true;
}

QVDecryptFileUtils::KeyTable QVDecryptFileUtils::makeKeyTable(const std::string& key) {
    KeyTable table{};
    if (key.empty()) return table;
    uint32_t sum = kStartSum;
    for (size_t i = 0; i < table.size(); ++i) {
        const auto byte = static_cast<signed char>(key[i % key.size()]);  // a key longer than 256 is cut
        sum = static_cast<uint32_t>(static_cast<int64_t>(sum) + byte);
        table[i] = static_cast<uint8_t>(sum % kTableModulus);
    }
    return table;
}

void QVDecryptFileUtils::scrambleBytes(uint8_t* bytes, size_t size, const KeyTable& table) {
    for (size_t i = 0; i < size; ++i) {
        const size_t period = kShortestPeriod + (i / 4096) % kPeriodSpread;
        const uint32_t value = static_cast<uint32_t>((table[i % period] + i) % kByteModulus);
        bytes[i] ^= static_cast<uint8_t>(value & 0xFF);
    }
}

bool QVDecryptFileUtils::hasTrailer(const std::vector<uint8_t>& data) {
    return data.size() > 2 && std::equal(std::begin(kTrailer), std::end(kTrailer), data.end() - 3);
}

void QVDecryptFileUtils::decryptData(std::vector<uint8_t>& data) const {
    if (!hasTrailer(data)) return;
    scrambleBytes(data.data(), data.size() - 3, table_);
    data.resize(data.size() - 3);
}

std::vector<uint8_t> QVDecryptFileUtils::scrambled(const std::vector<uint8_t>& plain, const KeyTable& table) {
    std::vector<uint8_t> out = plain;
    scrambleBytes(out.data(), out.size(), table);
    out.insert(out.end(), std::begin(kTrailer), std::end(kTrailer));
    return out;
}

bool QVDecryptFileUtils::keyFitsPack(std::string* why) const {
    eng::FileUtils* files = getFileUtilsInstance();
    if (!files->isFileExist(kKeyCheckFile)) {
        eng::logWarn(kTag, "the pack has no %s: cannot tell whether the key fits it", kKeyCheckFile);
        return true;
    }
    std::string text;
    if (files->getStringFromFile(kKeyCheckFile, &text) && text == kKeyCheckText) return true;
    if (why) {
        *why = std::string(kKeyCheckFile) + " does not read back with this key: the pack was scrambled with another one";
    }
    return false;
}
