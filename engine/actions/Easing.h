#pragma once

// Easing curves: map linear progress t (0..1) to eased progress. Every curve
// gives exactly 0 at t = 0 and exactly 1 at t = 1; in between a curve may
// overshoot (back, elastic), so eased values can leave 0..1.
namespace eng {

enum class EasingType {
    Linear,
    SineIn, SineOut, SineInOut,
    QuadIn, QuadOut, QuadInOut,
    CubicIn, CubicOut, CubicInOut,
    QuartIn, QuartOut, QuartInOut,
    QuintIn, QuintOut, QuintInOut,
    ExpoIn, ExpoOut, ExpoInOut,
    CircIn, CircOut, CircInOut,
    ElasticIn, ElasticOut, ElasticInOut,  // parameter: period (default 0.3)
    BackIn, BackOut, BackInOut,
    BounceIn, BounceOut, BounceInOut,
    RateIn, RateOut, RateInOut,           // parameter: rate (default 2)
};

namespace easing {

constexpr float kDefaultElasticPeriod = 0.3f;
constexpr float kDefaultRate = 2.0f;

float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float quadIn(float t);
float quadOut(float t);
float quadInOut(float t);
float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);
float quartIn(float t);
float quartOut(float t);
float quartInOut(float t);
float quintIn(float t);
float quintOut(float t);
float quintInOut(float t);
float expoIn(float t);
float expoOut(float t);
float expoInOut(float t);
float circIn(float t);
float circOut(float t);
float circInOut(float t);
float elasticIn(float t, float period = kDefaultElasticPeriod);
float elasticOut(float t, float period = kDefaultElasticPeriod);
float elasticInOut(float t, float period = kDefaultElasticPeriod);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
float rateIn(float t, float rate = kDefaultRate);     // t^rate
float rateOut(float t, float rate = kDefaultRate);    // t^(1/rate)
float rateInOut(float t, float rate = kDefaultRate);

// The curve of a type; `parameter` is the period or rate where the type has
// one and is ignored otherwise.
float ease(EasingType type, float t, float parameter);
float defaultParameter(EasingType type);

// The curve played backwards in time: in and out swap, in-out stays.
EasingType reversed(EasingType type);

// The layout editor's "tweenType" codes 0..27; unknown codes are linear.
EasingType fromTweenType(int code);

const char* name(EasingType type);  // for log lines and test traces

}  // namespace easing
}  // namespace eng
