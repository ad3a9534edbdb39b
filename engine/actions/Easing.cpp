/*
 * Maps linear progress to eased progress through pure functions that share no state. Callers may
 * use a curve directly or go through ease(), which picks one by type and hands the parameter to
 * the elastic and rate families. In curves start slowly, out curves end slowly, and in-out curves
 * join two half-size pieces at t = 0.5. Inputs outside 0..1 are not rejected, since an outer curve
 * may overshoot. The remaining functions choose default parameters, swap a curve for its opposite
 * and translate editor codes or names.
 */
#include "engine/actions/Easing.h"

#include <algorithm>
#include <cmath>

namespace eng::easing {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// With this value the back curves pass their range by about 0.1: backIn() is lowest, near -0.1, at
// t = 0.42.
constexpr float kBackOvershoot = 1.70158f;
// About 2.595. Each half of the in-out curve is drawn at half height, so it needs the larger value
// to dip by the same 0.1.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;

// The formulas below are exact at the ends only in real arithmetic; these
// guards make the ends exact in floats too, so a finished action lands on its
// target value.
bool atEnd(float t, float* out) {
    // Exact comparison is enough: ActionInterval::step() caps progress with min(), so a finished
    // action passes exactly 1. Values just beyond an end still go through the formula.
    if (t == 0.0f) { *out = 0.0f; return true; }
    if (t == 1.0f) { *out = 1.0f; return true; }
    return false;
}

// Sqrt and fractional powers of slightly negative numbers (an overshooting
// outer curve) would give NaN.
float safeSqrt(float v) { return std::sqrt(std::max(v, 0.0f)); }
float safePow(float base, float exponent) { return std::pow(std::max(base, 0.0f), exponent); }
}  // namespace

// Returns from the curve that uses it, so it has to come before any other work there. The do-while
// makes it a single statement that takes a semicolon.
#define ENDS(t)                       \
    do {                              \
        float end_;                   \
        if (atEnd((t), &end_)) return end_; \
    } while (0)

// A quarter of a cosine wave: 0.5 gives 1 - 0.707 = 0.293. The guard matters at 1, where the
// cosine of a float half pi is not quite 0.
float sineIn(float t) { ENDS(t); return 1.0f - std::cos(t * kPi * 0.5f); }
float sineOut(float t) { ENDS(t); return std::sin(t * kPi * 0.5f); }
float sineInOut(float t) { ENDS(t); return -0.5f * (std::cos(kPi * t) - 1.0f); }

// The plain power curves go without the guard, because 0 and 1 pass through their products
// exactly: quadOut(1) is 1 - 0 * 0.
float quadIn(float t) { return t * t; }
// The in curve turned round, 1 - in(1 - t): 0.25 gives 1 - 0.5625 = 0.4375.
float quadOut(float t) { const float u = 1.0f - t; return 1.0f - u * u; }
float quadInOut(float t) {
    // The in curve at double speed and half height: 0.5 * (2t)^2 is 2t^2. So 0.25 gives 0.125, its
    // mirror 0.75 gives 0.875, and both pieces meet at 0.5.
    if (t < 0.5f) return 2.0f * t * t;
    const float u = 2.0f - 2.0f * t;
    return 1.0f - u * u * 0.5f;
}

float cubicIn(float t) { return t * t * t; }
float cubicOut(float t) { const float u = 1.0f - t; return 1.0f - u * u * u; }
float cubicInOut(float t) {
    // The factor is 2^3 / 2, from squeezing the cubic into half the time and height: 0.25 gives
    // 0.0625. The quartic and quintic use 2^4 / 2 = 8 and 2^5 / 2 = 16 likewise.
    if (t < 0.5f) return 4.0f * t * t * t;
    const float u = 2.0f - 2.0f * t;
    return 1.0f - u * u * u * 0.5f;
}

// An even power loses the sign of an input below 0: -0.1 gives 0.0001 here, while cubicIn() gives
// -0.001.
float quartIn(float t) { return t * t * t * t; }
float quartOut(float t) { const float u = 1.0f - t; return 1.0f - u * u * u * u; }
float quartInOut(float t) {
    if (t < 0.5f) return 8.0f * t * t * t * t;
    const float u = 2.0f - 2.0f * t;
    return 1.0f - u * u * u * u * 0.5f;
}

float quintIn(float t) { return t * t * t * t * t; }
float quintOut(float t) { const float u = 1.0f - t; return 1.0f - u * u * u * u * u; }
float quintInOut(float t) {
    if (t < 0.5f) return 16.0f * t * t * t * t * t;
    const float u = 2.0f - 2.0f * t;
    return 1.0f - u * u * u * u * u * 0.5f;
}

// Doubles with every tenth of t: 0.5 gives 2^-5 = 0.03125. At 0 the formula itself would give
// 2^-10, about 0.001, so here the guard replaces more than a rounding error.
float expoIn(float t) { ENDS(t); return std::exp2(10.0f * t - 10.0f); }
float expoOut(float t) { ENDS(t); return 1.0f - std::exp2(-10.0f * t); }
float expoInOut(float t) {
    ENDS(t);
    // Half of expoIn(2t): 0.25 gives 0.015625, and the line below gives the mirrored 0.984375 for
    // 0.75.
    if (t < 0.5f) return std::exp2(20.0f * t - 10.0f) * 0.5f;
    return (2.0f - std::exp2(10.0f - 20.0f * t)) * 0.5f;
}

// A quarter circle: 0.6 gives 1 - 0.8 = 0.2. Past 1 the root is held at 0, so the result stays at
// 1 rather than overshooting.
float circIn(float t) { ENDS(t); return 1.0f - safeSqrt(1.0f - t * t); }
float circOut(float t) { ENDS(t); const float u = t - 1.0f; return safeSqrt(1.0f - u * u); }
float circInOut(float t) {
    ENDS(t);
    if (t < 0.5f) return (1.0f - safeSqrt(1.0f - 4.0f * t * t)) * 0.5f;
    // Falls from 1 to 0 over the second half: t = 0.7 gives u = 0.6 and a result of (0.8 + 1) / 2
    // = 0.9.
    const float u = 2.0f - 2.0f * t;
    return (safeSqrt(1.0f - u * u) + 1.0f) * 0.5f;
}

namespace {
// The period is a divisor in the elastic curves, so zero and negative values fall back to the
// default; NaN does too, as it fails the comparison.
float validPeriod(float period) { return period > 0.0f ? period : kDefaultElasticPeriod; }
}  // namespace

// A sine whose swing grows as 2^(10u) while u runs from -1 to 0. The shift by a quarter period
// puts the sine at -1 when u = 0, so the negated product arrives at 1.
float elasticIn(float t, float period) {
    ENDS(t);
    const float p = validPeriod(period);
    const float u = t - 1.0f;
    return -std::exp2(10.0f * u) * std::sin((u - p / 4.0f) * 2.0f * kPi / p);
}

float elasticOut(float t, float period) {
    ENDS(t);
    const float p = validPeriod(period);
    // Swings around 1 and dies away. The quarter-period shift makes it start at -1 + 1 = 0; with a
    // period of 0.3, t = 0.15 reaches about 1.354, well past the target.
    return std::exp2(-10.0f * t) * std::sin((t - p / 4.0f) * 2.0f * kPi / p) + 1.0f;
}

float elasticInOut(float t, float period) {
    ENDS(t);
    const float p = validPeriod(period);
    // Runs from -1 to 1, with the join at 0. There the wave is -1, so the growing piece gives 0.5
    // and the decaying one -0.5 + 1 = 0.5, leaving no jump.
    const float u = 2.0f * t - 1.0f;
    const float wave = std::sin((u - p / 4.0f) * 2.0f * kPi / p);
    if (u < 0.0f) return -0.5f * std::exp2(10.0f * u) * wave;
    return std::exp2(-10.0f * u) * wave * 0.5f + 1.0f;
}

float backIn(float t) {
    ENDS(t);
    // Negative while t is below about 0.63, which pulls the motion back before it goes forward.
    return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
}

float backOut(float t) {
    ENDS(t);
    const float u = t - 1.0f;
    // backIn() mirrored through u = t - 1, so it peaks near 1.1 at about t = 0.58 and then settles
    // on 1.
    return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
}

float backInOut(float t) {
    ENDS(t);
    const float s = kBackInOutOvershoot;
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u * ((s + 1.0f) * u - s);
    // Shifts the second half from 1..2 to -1..0, where the mirrored formula starts at 0.5 and
    // meets the first half.
    u -= 2.0f;
    return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
}

float bounceOut(float t) {
    ENDS(t);
    // Equals 2.75 squared, so the first parabola reaches exactly 1 at t = 1 / 2.75, the first
    // landing.
    constexpr float k = 7.5625f;
    if (t < 1.0f / 2.75f) return k * t * t;
    // Each later arc is centred between two landings and raised so that it touches 1 at both. This
    // one is 0.5 / 2.75 wide on either side, which adds 0.25 to 0.75; the next two add 0.0625 to
    // 0.9375 and 0.015625 to 0.984375. Changing one constant alone would make the curve jump.
    if (t < 2.0f / 2.75f) { t -= 1.5f / 2.75f; return k * t * t + 0.75f; }
    if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return k * t * t + 0.9375f; }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

float bounceIn(float t) { ENDS(t); return 1.0f - bounceOut(1.0f - t); }

float bounceInOut(float t) {
    ENDS(t);
    // bounceIn(2t) at half height: 0.25 needs bounceOut(0.5) = 0.765625 and gives about 0.117. The
    // second half runs bounceOut() from 0.5 up to 1.
    if (t < 0.5f) return (1.0f - bounceOut(1.0f - 2.0f * t)) * 0.5f;
    return (1.0f + bounceOut(2.0f * t - 1.0f)) * 0.5f;
}

// A rate of 1 is a straight line and a larger one starts more slowly: 0.5 with rate 2 gives 0.25.
float rateIn(float t, float rate) { ENDS(t); return safePow(t, rate); }
float rateOut(float t, float rate) {
    ENDS(t);
    // Takes the root where rateIn() takes the power: 0.5 with rate 2 gives 0.707. A zero rate
    // would divide by zero, so it runs linearly instead.
    return rate != 0.0f ? safePow(t, 1.0f / rate) : t;
}
float rateInOut(float t, float rate) {
    ENDS(t);
    const float u = t * 2.0f;
    // With rate 2 this matches quadInOut(): 0.25 gives 0.125, and the line below gives 0.875 for
    // 0.75.
    if (u < 1.0f) return 0.5f * safePow(u, rate);
    return 1.0f - 0.5f * safePow(2.0f - u, rate);
}

#undef ENDS

// The parameter is passed on as it is, a period for elastic curves and a rate for rate curves;
// other types ignore it. A new type needs a case here, or it runs linearly through the final
// return.
float ease(EasingType type, float t, float parameter) {
    switch (type) {
        case EasingType::Linear: return t;
        case EasingType::SineIn: return sineIn(t);
        case EasingType::SineOut: return sineOut(t);
        case EasingType::SineInOut: return sineInOut(t);
        case EasingType::QuadIn: return quadIn(t);
        case EasingType::QuadOut: return quadOut(t);
        case EasingType::QuadInOut: return quadInOut(t);
        case EasingType::CubicIn: return cubicIn(t);
        case EasingType::CubicOut: return cubicOut(t);
        case EasingType::CubicInOut: return cubicInOut(t);
        case EasingType::QuartIn: return quartIn(t);
        case EasingType::QuartOut: return quartOut(t);
        case EasingType::QuartInOut: return quartInOut(t);
        case EasingType::QuintIn: return quintIn(t);
        case EasingType::QuintOut: return quintOut(t);
        case EasingType::QuintInOut: return quintInOut(t);
        case EasingType::ExpoIn: return expoIn(t);
        case EasingType::ExpoOut: return expoOut(t);
        case EasingType::ExpoInOut: return expoInOut(t);
        case EasingType::CircIn: return circIn(t);
        case EasingType::CircOut: return circOut(t);
        case EasingType::CircInOut: return circInOut(t);
        case EasingType::ElasticIn: return elasticIn(t, parameter);
        case EasingType::ElasticOut: return elasticOut(t, parameter);
        case EasingType::ElasticInOut: return elasticInOut(t, parameter);
        case EasingType::BackIn: return backIn(t);
        case EasingType::BackOut: return backOut(t);
        case EasingType::BackInOut: return backInOut(t);
        case EasingType::BounceIn: return bounceIn(t);
        case EasingType::BounceOut: return bounceOut(t);
        case EasingType::BounceInOut: return bounceInOut(t);
        case EasingType::RateIn: return rateIn(t, parameter);
        case EasingType::RateOut: return rateOut(t, parameter);
        case EasingType::RateInOut: return rateInOut(t, parameter);
    }
    return t;
}

float defaultParameter(EasingType type) {
    switch (type) {
        case EasingType::ElasticIn:
        case EasingType::ElasticOut:
        case EasingType::ElasticInOut: return kDefaultElasticPeriod;
        case EasingType::RateIn:
        case EasingType::RateOut:
        case EasingType::RateInOut: return kDefaultRate;
        // These curves take no parameter, so the value has no effect.
        default: return 0.0f;
    }
}

// A motion played backwards follows 1 - f(1 - t), which exchanges a slow start for a slow end.
// Applying this function twice gives the first type again.
EasingType reversed(EasingType type) {
    switch (type) {
        case EasingType::SineIn: return EasingType::SineOut;
        case EasingType::SineOut: return EasingType::SineIn;
        case EasingType::QuadIn: return EasingType::QuadOut;
        case EasingType::QuadOut: return EasingType::QuadIn;
        case EasingType::CubicIn: return EasingType::CubicOut;
        case EasingType::CubicOut: return EasingType::CubicIn;
        case EasingType::QuartIn: return EasingType::QuartOut;
        case EasingType::QuartOut: return EasingType::QuartIn;
        case EasingType::QuintIn: return EasingType::QuintOut;
        case EasingType::QuintOut: return EasingType::QuintIn;
        case EasingType::ExpoIn: return EasingType::ExpoOut;
        case EasingType::ExpoOut: return EasingType::ExpoIn;
        case EasingType::CircIn: return EasingType::CircOut;
        case EasingType::CircOut: return EasingType::CircIn;
        case EasingType::ElasticIn: return EasingType::ElasticOut;
        case EasingType::ElasticOut: return EasingType::ElasticIn;
        case EasingType::BackIn: return EasingType::BackOut;
        case EasingType::BackOut: return EasingType::BackIn;
        case EasingType::BounceIn: return EasingType::BounceOut;
        case EasingType::BounceOut: return EasingType::BounceIn;
        case EasingType::RateIn: return EasingType::RateOut;
        case EasingType::RateOut: return EasingType::RateIn;
        // Linear and the in-out curves look the same from both ends, so they stay as they are.
        default: return type;
    }
}

EasingType fromTweenType(int code) {
    // The editor's order differs from ours after 21: it has one elastic (in),
    // no back in and no elastic out.
    static constexpr EasingType kByCode[] = {
        EasingType::Linear,
        EasingType::SineIn, EasingType::SineOut, EasingType::SineInOut,
        EasingType::QuadIn, EasingType::QuadOut, EasingType::QuadInOut,
        EasingType::CubicIn, EasingType::CubicOut, EasingType::CubicInOut,
        EasingType::QuartIn, EasingType::QuartOut, EasingType::QuartInOut,
        EasingType::QuintIn, EasingType::QuintOut, EasingType::QuintInOut,
        EasingType::ExpoIn, EasingType::ExpoOut, EasingType::ExpoInOut,
        EasingType::CircIn, EasingType::CircOut, EasingType::CircInOut,
        EasingType::ElasticIn,
        EasingType::BackOut, EasingType::BackInOut,
        EasingType::BounceIn, EasingType::BounceOut, EasingType::BounceInOut,
    };
    // Taken from the table, so the range check follows its length: 28 entries, codes 0 to 27. The
    // position of an entry is its code, which makes the order part of the data format: 22 is
    // ElasticIn and 23 already BackOut.
    constexpr int kCount = static_cast<int>(sizeof(kByCode) / sizeof(kByCode[0]));
    if (code < 0 || code >= kCount) return EasingType::Linear;
    return kByCode[code];
}

// Returns string literals, which last for the whole run and must not be freed.
const char* name(EasingType type) {
    switch (type) {
        case EasingType::Linear: return "linear";
        case EasingType::SineIn: return "sine in";
        case EasingType::SineOut: return "sine out";
        case EasingType::SineInOut: return "sine in-out";
        case EasingType::QuadIn: return "quad in";
        case EasingType::QuadOut: return "quad out";
        case EasingType::QuadInOut: return "quad in-out";
        case EasingType::CubicIn: return "cubic in";
        case EasingType::CubicOut: return "cubic out";
        case EasingType::CubicInOut: return "cubic in-out";
        case EasingType::QuartIn: return "quart in";
        case EasingType::QuartOut: return "quart out";
        case EasingType::QuartInOut: return "quart in-out";
        case EasingType::QuintIn: return "quint in";
        case EasingType::QuintOut: return "quint out";
        case EasingType::QuintInOut: return "quint in-out";
        case EasingType::ExpoIn: return "expo in";
        case EasingType::ExpoOut: return "expo out";
        case EasingType::ExpoInOut: return "expo in-out";
        case EasingType::CircIn: return "circ in";
        case EasingType::CircOut: return "circ out";
        case EasingType::CircInOut: return "circ in-out";
        case EasingType::ElasticIn: return "elastic in";
        case EasingType::ElasticOut: return "elastic out";
        case EasingType::ElasticInOut: return "elastic in-out";
        case EasingType::BackIn: return "back in";
        case EasingType::BackOut: return "back out";
        case EasingType::BackInOut: return "back in-out";
        case EasingType::BounceIn: return "bounce in";
        case EasingType::BounceOut: return "bounce out";
        case EasingType::BounceInOut: return "bounce in-out";
        case EasingType::RateIn: return "rate in";
        case EasingType::RateOut: return "rate out";
        case EasingType::RateInOut: return "rate in-out";
    }
    // Reached only by a value outside the listed types, such as one cast from an integer.
    return "unknown";
}

}  // namespace eng::easing
