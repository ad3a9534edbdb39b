#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Turns a resolved path into the file's bytes. FileUtils reads every whole
// file through one of these, so a layer (e.g. unscrambling) can wrap the plain
// reader and change what callers get. Called from worker threads too: an
// implementation must be thread-safe.
class DataReader {
public:
    virtual ~DataReader() = default;
    // Replaces *out with the file's bytes; false (and *out empty) when the file
    // cannot be read. Logs nothing: the caller logs the one line.
    virtual bool readFile(const std::string& fullPath, std::vector<uint8_t>* out) = 0;
};

// Reads the bytes exactly as stored on disk.
class PlainDataReader : public DataReader {
public:
    bool readFile(const std::string& fullPath, std::vector<uint8_t>* out) override;
};

}  // namespace eng
