#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/PlistValue.h"
#include "engine/particles/ParticleEmitter.h"

namespace eng {

// Reads an emitter property list (the usual keys: maxParticles, duration,
// particleLifespan, angle, speed, gravityx/y, start/finish colours and sizes,
// rotationStart/End, emitterType, maxRadius/minRadius, rotatePerSecond,
// blendFuncSource/Destination, textureFileName, textureImageData, ...).
// False with the reason when the root is not a dictionary or says no
// positive maxParticles; other missing keys take their defaults.
bool readParticleConfig(const PlistValue& root, ParticleConfig* out, std::string* error);

// The "positionType" key: 0 free, 1 relative, 2 grouped (free when absent).
int readParticlePositionType(const PlistValue& root);

// Base64 text (whitespace ignored) to bytes; false on a character outside the alphabet.
bool decodeBase64(const std::string& text, std::vector<uint8_t>* out);
// Gzip or zlib data inflated; other bytes are copied as they are. False on broken compressed data.
bool inflateIfCompressed(const std::vector<uint8_t>& in, std::vector<uint8_t>* out);

}  // namespace eng
