/*
 * Checks the easing curves as plain functions from time to progress, with no node or action
 * involved. One table pins single values; other tests sweep lists of curves for rules that whole
 * groups must keep: exact ends, in and out as mirror images, in-out symmetry and finite results
 * outside 0 to 1. Those sweeps ask for a default parameter per curve, while the table gives its
 * own. The last test maps numeric codes to curves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions/Easing.h"

namespace {

using eng::EasingType;
namespace easing = eng::easing;

// The exact-end and out-of-range tests walk this list, so a curve missing from it is skipped by
// both without a failure.
constexpr EasingType kAllTypes[] = {
    EasingType::Linear,
    EasingType::SineIn, EasingType::SineOut, EasingType::SineInOut,
    EasingType::QuadIn, EasingType::QuadOut, EasingType::QuadInOut,
    EasingType::CubicIn, EasingType::CubicOut, EasingType::CubicInOut,
    EasingType::QuartIn, EasingType::QuartOut, EasingType::QuartInOut,
    EasingType::QuintIn, EasingType::QuintOut, EasingType::QuintInOut,
    EasingType::ExpoIn, EasingType::ExpoOut, EasingType::ExpoInOut,
    EasingType::CircIn, EasingType::CircOut, EasingType::CircInOut,
    EasingType::ElasticIn, EasingType::ElasticOut, EasingType::ElasticInOut,
    EasingType::BackIn, EasingType::BackOut, EasingType::BackInOut,
    EasingType::BounceIn, EasingType::BounceOut, EasingType::BounceInOut,
    EasingType::RateIn, EasingType::RateOut, EasingType::RateInOut,
};

// Values worked out by hand from each curve's definition.
struct ValueCase {
    EasingType type;
    float t;
    // Elastic curves read it as the wave's period and Rate curves as a power: RateIn gives 0.5^2 =
    // 0.25 and RateOut 0.25^(1/2) = 0.5. The rows for other curves pass 0.
    float parameter;
    float expected;
};
// Many rows follow from another one. Apart from Rate, an out value is 1 minus the in value at 1 -
// t, so ElasticOut at 0.25 is 1 - 0.0883883. An in-out value at 0.25 is often half the in value at
// 0.5: BounceInOut gives 0.234375 / 2. BackInOut does not: half of BackIn would be -0.0438, and it
// dips further, to -0.0997.
const ValueCase kValues[] = {
    {EasingType::Linear, 0.3f, 0.0f, 0.3f},
    {EasingType::SineIn, 0.5f, 0.0f, 0.29289322f},      // 1 - cos(pi/4)
    {EasingType::SineOut, 0.5f, 0.0f, 0.70710678f},     // sin(pi/4)
    {EasingType::SineInOut, 0.25f, 0.0f, 0.14644661f},  // (1 - cos(pi/4)) / 2
    {EasingType::QuadIn, 0.5f, 0.0f, 0.25f},
    {EasingType::QuadOut, 0.5f, 0.0f, 0.75f},
    {EasingType::QuadInOut, 0.25f, 0.0f, 0.125f},
    {EasingType::QuadInOut, 0.75f, 0.0f, 0.875f},
    {EasingType::CubicIn, 0.5f, 0.0f, 0.125f},
    {EasingType::CubicOut, 0.5f, 0.0f, 0.875f},
    {EasingType::CubicInOut, 0.25f, 0.0f, 0.0625f},
    {EasingType::CubicInOut, 0.75f, 0.0f, 0.9375f},
    {EasingType::QuartIn, 0.5f, 0.0f, 0.0625f},
    {EasingType::QuartOut, 0.5f, 0.0f, 0.9375f},
    {EasingType::QuartInOut, 0.25f, 0.0f, 0.03125f},
    {EasingType::QuintIn, 0.5f, 0.0f, 0.03125f},
    {EasingType::QuintOut, 0.5f, 0.0f, 0.96875f},
    {EasingType::QuintInOut, 0.25f, 0.0f, 0.015625f},
    {EasingType::ExpoIn, 0.5f, 0.0f, 0.03125f},      // 2^-5
    {EasingType::ExpoOut, 0.5f, 0.0f, 0.96875f},
    {EasingType::ExpoInOut, 0.25f, 0.0f, 0.015625f},
    {EasingType::CircIn, 0.6f, 0.0f, 0.2f},           // 1 - sqrt(1 - 0.36)
    {EasingType::CircOut, 0.4f, 0.0f, 0.8f},
    {EasingType::CircInOut, 0.25f, 0.0f, 0.0669873f},  // (1 - sqrt(0.75)) / 2
    {EasingType::ElasticIn, 0.75f, 0.3f, 0.0883883f},  // 2^-2.5 * 0.5
    {EasingType::ElasticOut, 0.25f, 0.3f, 0.9116117f},
    {EasingType::ElasticInOut, 0.5f, 0.3f, 0.5f},
    {EasingType::BackIn, 0.5f, 0.0f, -0.0876975f},   // dips below the start
    {EasingType::BackOut, 0.5f, 0.0f, 1.0876975f},   // overshoots the end
    {EasingType::BackInOut, 0.25f, 0.0f, -0.0996818f},
    {EasingType::BounceOut, 0.2f, 0.0f, 0.3025f},    // 7.5625 * 0.04
    {EasingType::BounceOut, 0.5f, 0.0f, 0.765625f},
    {EasingType::BounceIn, 0.5f, 0.0f, 0.234375f},
    {EasingType::BounceInOut, 0.25f, 0.0f, 0.1171875f},
    {EasingType::RateIn, 0.5f, 2.0f, 0.25f},
    {EasingType::RateOut, 0.25f, 2.0f, 0.5f},
    {EasingType::RateInOut, 0.25f, 2.0f, 0.125f},
    {EasingType::RateInOut, 0.75f, 2.0f, 0.875f},
    {EasingType::RateOut, 0.5f, 1.0f, 0.5f},  // rate 1 is linear
};

TEST(Easing, ValuesAtChosenPoints) {
    for (const ValueCase& c : kValues) {
        SCOPED_TRACE(std::string(easing::name(c.type)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(easing::ease(c.type, c.t, c.parameter), c.expected, 1e-5f);
    }
}

// A finished action must land on its target: ends exact, not merely close.
TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (EasingType type : kAllTypes) {
        SCOPED_TRACE(easing::name(type));
        const float parameter = easing::defaultParameter(type);
        // Compared with no tolerance because a bare formula can miss: 2^(10(t - 1)), which gives
        // ExpoIn its 2^-5 at 0.5, would leave 2^-10, about 0.001, at 0.
        EXPECT_EQ(easing::ease(type, 0.0f, parameter), 0.0f);
        EXPECT_EQ(easing::ease(type, 1.0f, parameter), 1.0f);
    }
}

// Out curves are in curves turned round: out(t) = 1 - in(1 - t). A typo in
// one half of a pair breaks this.
TEST(Easing, OutCurvesMirrorInCurves) {
    // RateIn is left out because its partner is not a mirror image: at 0.25 with rate 2, RateOut
    // gives 0.5, while 1 - 0.75^2 is 0.4375.
    const EasingType kInCurves[] = {
        EasingType::SineIn, EasingType::QuadIn, EasingType::CubicIn, EasingType::QuartIn,
        EasingType::QuintIn, EasingType::ExpoIn, EasingType::CircIn, EasingType::ElasticIn,
        EasingType::BackIn, EasingType::BounceIn,
    };
    for (EasingType in : kInCurves) {
        const EasingType out = easing::reversed(in);
        SCOPED_TRACE(easing::name(in));
        // Without this, a reversed() that hands back its argument would pass the next check.
        ASSERT_NE(in, out);
        EXPECT_EQ(easing::reversed(out), in);
        const float parameter = easing::defaultParameter(in);
        for (float t : {0.1f, 0.35f, 0.5f, 0.8f}) {
            EXPECT_NEAR(easing::ease(out, t, parameter), 1.0f - easing::ease(in, 1.0f - t, parameter), 1e-5f)
                << "t = " << t;
        }
    }
}

// In-out curves pass through the middle and are symmetric around it.
TEST(Easing, InOutCurvesAreSymmetric) {
    const EasingType kInOut[] = {
        EasingType::SineInOut, EasingType::QuadInOut, EasingType::CubicInOut, EasingType::QuartInOut,
        EasingType::QuintInOut, EasingType::ExpoInOut, EasingType::CircInOut, EasingType::ElasticInOut,
        EasingType::BackInOut, EasingType::BounceInOut, EasingType::RateInOut,
    };
    for (EasingType type : kInOut) {
        SCOPED_TRACE(easing::name(type));
        const float parameter = easing::defaultParameter(type);
        EXPECT_EQ(easing::reversed(type), type);
        EXPECT_NEAR(easing::ease(type, 0.5f, parameter), 0.5f, 1e-5f);
        // Points below 0.5 are enough, since each is compared with its mirror: 0.1 with 0.9.
        for (float t : {0.1f, 0.3f, 0.45f}) {
            EXPECT_NEAR(easing::ease(type, 1.0f - t, parameter), 1.0f - easing::ease(type, t, parameter), 1e-5f)
                << "t = " << t;
        }
    }
}

// An overshooting outer curve feeds values outside 0..1 into a nested one;
// square roots and fractional powers must not turn them into NaN.
TEST(Easing, InputsOutsideTheRangeStayFinite) {
    for (EasingType type : kAllTypes) {
        SCOPED_TRACE(easing::name(type));
        const float parameter = easing::defaultParameter(type);
        // CircIn's bare formula would take the square root of 1 - 1.21 at 1.1, and a fractional
        // power of -0.1 has no real value. Only finiteness is asked for, not a given result.
        for (float t : {-0.1f, 1.1f}) EXPECT_TRUE(std::isfinite(easing::ease(type, t, parameter))) << t;
    }
}

TEST(Easing, ElasticPeriodChangesTheWave) {
    EXPECT_NE(easing::elasticOut(0.25f, 0.3f), easing::elasticOut(0.25f, 0.6f));
    // A period of zero or less would divide by zero: the usual period is used.
    EXPECT_EQ(easing::elasticOut(0.25f, 0.0f), easing::elasticOut(0.25f, 0.3f));
}

// The layout editor's tweenType codes.
TEST(Easing, TweenTypeCodes) {
    // From code 1 on, each family takes three codes, in, out and in-out, but Elastic has only its
    // in curve and Back has no in curve, so from 23 on a fixed offset into the full list of curves
    // goes wrong. The codes tried outside 0 to 27 fall back to Linear.
    const struct {
        int code;
        EasingType type;
    } kCodes[] = {
        {0, EasingType::Linear},
        {1, EasingType::SineIn}, {2, EasingType::SineOut}, {3, EasingType::SineInOut},
        {4, EasingType::QuadIn}, {5, EasingType::QuadOut}, {6, EasingType::QuadInOut},
        {7, EasingType::CubicIn}, {8, EasingType::CubicOut}, {9, EasingType::CubicInOut},
        {10, EasingType::QuartIn}, {11, EasingType::QuartOut}, {12, EasingType::QuartInOut},
        {13, EasingType::QuintIn}, {14, EasingType::QuintOut}, {15, EasingType::QuintInOut},
        {16, EasingType::ExpoIn}, {17, EasingType::ExpoOut}, {18, EasingType::ExpoInOut},
        {19, EasingType::CircIn}, {20, EasingType::CircOut}, {21, EasingType::CircInOut},
        {22, EasingType::ElasticIn},
        {23, EasingType::BackOut}, {24, EasingType::BackInOut},
        {25, EasingType::BounceIn}, {26, EasingType::BounceOut}, {27, EasingType::BounceInOut},
        {28, EasingType::Linear}, {-1, EasingType::Linear}, {1000, EasingType::Linear},
    };
    for (const auto& c : kCodes) {
        SCOPED_TRACE("tweenType " + std::to_string(c.code));
        // The name of the curve returned is printed on failure, as the trace gives only the code.
        EXPECT_EQ(easing::fromTweenType(c.code), c.type) << easing::name(easing::fromTweenType(c.code));
    }
}

}  // namespace
