/*
 * Parses a tune into notes timed in beats, then mixes them into one loop of samples and writes
 * that as a WAV. Source checks all come before synthesis, so a check-only run finds the same
 * mistakes as a full one. Notes point at their instruments in a map that lives for the whole
 * render. Sound cache keys cover the tune's text but not this synthesis code, so a change to how
 * it sounds also needs a new kSoundRecipeVersion.
 */
#include "Tune.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "SourceText.h"

namespace assetgen {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// cursorBeats and bars carry on from line to line, so one part may be spread over several lines.
// Each instrument has its own cursor starting at beat 0, which is how parts play together.
struct Instrument {
    std::string wave;  // sine, triangle, square, pluck, bell, drums
    double volume = 0.3;
    double cursorBeats = 0;
    int bars = 0;
};

struct Note {
    double startBeats = 0, beats = 1;
    std::vector<double> frequencies;  // empty for drum hits
    char drum = 0;                    // 'k' kick, 's' snare, 'h' hat
    const Instrument* instrument = nullptr;
};

// Goes through the MIDI note number, where 69 is A4 at 440 Hz. A4 gives (4 + 1) * 12 + 9 = 69; Bb3
// gives 48 + 10 = 58, about 233 Hz.
double noteFrequency(const SourceLine& line, const std::string& name) {
    static const std::map<char, int> steps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.size() < 2 || !steps.count(name[0])) line.fail("'" + name + "' is not a note like C4, F#5 or Bb3");
    int semitone = steps.at(name[0]);
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // Exactly one character must remain for the octave, which rejects "C#", "C##4" and "C10".
    if (i + 1 != name.size() || name[i] < '1' || name[i] > '7') line.fail("'" + name + "' needs an octave 1 to 7");
    int midi = (name[i] - '0' + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// The phase counts cycles, not radians. A plain sine is the fall-through case.
double wave(const std::string& kind, double phase) {
    double s = std::sin(2 * kPi * phase);
    // The arcsine of a sine is a straight-sided triangle; 2/pi scales it back to the range -1 to
    // 1.
    if (kind == "triangle") return 2 / kPi * std::asin(s);
    if (kind == "square") {
        // A soft square: odd harmonics up to the seventh, gentle on small speakers.
        return (s + std::sin(6 * kPi * phase) / 3 + std::sin(10 * kPi * phase) / 5 + std::sin(14 * kPi * phase) / 7) *
               0.8;
    }
    if (kind == "pluck") return s * 0.7 + std::sin(4 * kPi * phase) * 0.2 + std::sin(6 * kPi * phase) * 0.1;
    // The second partial is not a whole multiple of the first, which gives the metallic ring.
    if (kind == "bell") return s * 0.75 + std::sin(2 * kPi * phase * 2.76) * 0.25;
    return s;
}

double envelope(const std::string& kind, double t, double length) {
    // Attack and release shrink with short notes so they never overlap: a 0.02 s note gets 0.005 s
    // and about 0.0067 s.
    double attack = std::min(0.01, length / 4);
    double release = std::min(0.04, length / 3);
    double level;
    if (kind == "pluck" || kind == "bell") {
        level = std::exp(-t * (kind == "bell" ? 3.0 : 5.0));
    } else {
        // Falls from 1 to 0.75 over the first 0.1 s, then holds.
        level = t < 0.1 ? 1.0 - 0.25 * (t / 0.1) : 0.75;
    }
    if (t < attack) level *= t / attack;
    // Brings the level to zero at the note's end, whatever the decay has left, so it stops without
    // a click.
    if (t > length - release) level *= std::max(0.0, (length - t) / release);
    return level;
}

// Repeatable noise for the drums.
struct Noise {
    uint32_t state = 12345;
    double next() {
        // Unsigned overflow is part of the generator. The low eight bits are dropped because they
        // repeat soonest, and the next 16 are scaled to -1 up to just under 1.
        state = state * 1664525u + 1013904223u;
        return ((state >> 8) & 0xffff) / 32768.0 - 1.0;
    }
};

// A hit lasts 0.25 s (11025 samples) whatever its written length. The noise state is shared by all
// hits, so their order affects the samples.
void addDrum(std::vector<double>* mix, size_t start, char drum, double volume, Noise* noise) {
    size_t length = static_cast<size_t>(kRate * 0.25);
    double lastNoise = 0;
    for (size_t n = 0; n < length; ++n) {
        double t = static_cast<double>(n) / kRate;
        double v = 0;
        if (drum == 'k') {
            // The frequency term drops quickly from 140 towards 50, giving the thump.
            double freq = 50 + 90 * std::exp(-t * 30);
            v = std::sin(2 * kPi * freq * t) * std::exp(-t * 18);
        } else if (drum == 's') {
            v = (noise->next() * 0.6 + std::sin(2 * kPi * 190 * t) * 0.4) * std::exp(-t * 25);
        } else {
            double white = noise->next();
            v = (white - lastNoise) * 0.5 * std::exp(-t * 70);  // a difference makes it bright
            lastNoise = white;
        }
        (*mix)[(start + n) % mix->size()] += v * volume;
    }
}

}  // namespace

std::string renderTune(const std::string& path, bool synthesize) {
    std::vector<SourceLine> lines = readSourceLines(path);
    double tempo = 0;
    int beats = 0, bars = 0;
    std::map<std::string, Instrument> instruments;
    std::vector<Note> notes;
    for (const SourceLine& line : lines) {
        const std::string& command = line.words[0];
        if (command == "tempo" || command == "beats" || command == "bars") {
            Fields f(line, 1);
            double v = f.number(0);
            f.finish();
            if (v <= 0) line.fail(command + " must be positive");
            if (command == "tempo") tempo = v;
            if (command == "beats") beats = static_cast<int>(v);
            if (command == "bars") bars = static_cast<int>(v);
            continue;
        }
        if (command == "instrument") {
            Fields f(line, 1);
            Instrument inst;
            std::string name = f.word(0);
            inst.wave = f.word(1);
            // The final mix is scaled to a fixed peak, so volumes set the balance between
            // instruments, not the overall loudness.
            inst.volume = f.number("volume", 0.3);
            f.finish();
            static const std::vector<std::string> waves = {"sine", "triangle", "square", "pluck", "bell", "drums"};
            if (std::find(waves.begin(), waves.end(), inst.wave) == waves.end()) {
                line.fail("'" + inst.wave + "' is not a sound (sine, triangle, square, pluck, bell, drums)");
            }
            instruments[name] = inst;
            continue;
        }
        auto it = instruments.find(command);
        if (it == instruments.end()) line.fail("'" + command + "' is not an instrument declared above");
        if (beats == 0) line.fail("set 'beats' before the notes");
        Instrument& inst = it->second;
        // A notes line: "| C5 E5 G5:2 | ... |", every bar checked for its beats.
        double barBeats = 0;
        // Each "|" closes the bar before it and opens the next. With 4 beats, "| C5 E5 G5:2 |"
        // adds 1 + 1 + 2 and counts one bar at the second "|".
        bool inBar = false;
        for (size_t w = 1; w < line.words.size(); ++w) {
            const std::string& word = line.words[w];
            if (word == "|") {
                // The tolerance allows for fractional lengths whose sum is not exact in binary.
                if (inBar && std::fabs(barBeats - beats) > 1e-6) {
                    line.fail("a bar of '" + command + "' has " + std::to_string(barBeats) + " beats, not " +
                              std::to_string(beats));
                }
                if (inBar) ++inst.bars;
                inBar = true;
                barBeats = 0;
                continue;
            }
            if (!inBar) line.fail("notes start after a '|'");
            std::string name = word;
            double length = 1;
            size_t colon = word.find(':');
            if (colon != std::string::npos) {
                name = word.substr(0, colon);
                length = parseNumber(line, word.substr(colon + 1));
                if (length <= 0) line.fail("a note length must be positive");
            }
            // A rest adds no note but still moves the cursor and fills the bar below.
            if (name != "-") {
                Note note;
                note.startBeats = inst.cursorBeats;
                note.beats = length;
                // The pointer stays valid when more instruments are added, because std::map does
                // not move its elements.
                note.instrument = &inst;
                if (inst.wave == "drums") {
                    if (name != "k" && name != "s" && name != "h") line.fail("drums play k, s, h or - (rest)");
                    note.drum = name[0];
                } else {
                    size_t start = 0;
                    // Splits a chord such as C4+E4+G4. Using <= lets a trailing "+" produce an
                    // empty name, which noteFrequency rejects.
                    while (start <= name.size()) {
                        size_t plus = name.find('+', start);
                        std::string one = name.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
                        note.frequencies.push_back(noteFrequency(line, one));
                        if (plus == std::string::npos) break;
                        start = plus + 1;
                    }
                }
                notes.push_back(note);
            }
            inst.cursorBeats += length;
            barBeats += length;
        }
        // The last "|" resets the sum, so anything left means notes after it.
        if (barBeats != 0) line.fail("end the line with '|' after its last bar");
    }
    if (tempo == 0 || bars == 0 || beats == 0) throw SourceError(path + ":1: a tune sets tempo, beats and bars");
    // Every declared instrument must fill the whole tune, so silent bars have to be written as
    // rests.
    for (const auto& [name, inst] : instruments) {
        if (inst.bars != bars) {
            throw SourceError(path + ": '" + name + "' plays " + std::to_string(inst.bars) + " bars, the tune has " +
                              std::to_string(bars));
        }
    }

    if (!synthesize) return "";
    double secondsPerBeat = 60.0 / tempo;
    // At tempo 120, 8 bars of 4 beats last 16 s, or 705600 samples. Rounding once for the whole
    // tune avoids adding up an error per bar.
    size_t total = static_cast<size_t>(std::llround(bars * beats * secondsPerBeat * kRate));
    std::vector<double> mix(total, 0.0);
    Noise noise;
    for (const Note& note : notes) {
        // Computed from the absolute beat, so rounding does not build up from note to note.
        size_t start = static_cast<size_t>(std::llround(note.startBeats * secondsPerBeat * kRate));
        if (note.drum) {
            addDrum(&mix, start, note.drum, note.instrument->volume, &noise);
            continue;
        }
        double length = note.beats * secondsPerBeat;
        size_t count = static_cast<size_t>(length * kRate);
        // Dividing by the square root keeps chords from towering over single notes: each note of a
        // four-note chord plays at half volume.
        double perVoice = note.instrument->volume / std::sqrt(static_cast<double>(note.frequencies.size()));
        for (double freq : note.frequencies) {
            for (size_t n = 0; n < count; ++n) {
                double t = static_cast<double>(n) / kRate;
                mix[(start + n) % total] +=
                    wave(note.instrument->wave, freq * t) * envelope(note.instrument->wave, t, length) * perVoice;
            }
        }
    }
    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    // The loudest sample lands at 0.8 of full scale; a tune of nothing but rests gets gain 0
    // instead of a division by zero.
    double gain = peak > 0 ? 0.8 / peak : 0;

    std::string wav;
    // WAV numbers are little-endian; writing them byte by byte gives the same file on any host.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](uint16_t v) {
        wav += static_cast<char>(v & 0xff);
        wav += static_cast<char>(v >> 8);
    };
    uint32_t dataBytes = static_cast<uint32_t>(total * 2);
    wav += "RIFF";
    // The 36 bytes are what follows this field before the samples: 4 for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header.
    u32(36 + dataBytes);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second: 44100 samples of 2 bytes each. The next two values are bytes per sample
    // frame and bits per sample.
    u32(kRate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(dataBytes);
    for (double v : mix) {
        long s = std::lround(v * gain * 32767);
        s = std::clamp(s, -32768L, 32767L);
        u16(static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
    return wav;
}

}  // namespace assetgen
