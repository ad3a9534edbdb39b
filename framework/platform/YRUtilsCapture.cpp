// Screen capture state shared with the clipping layer.
#include "framework/platform/YRUtils.h"

bool YRUtils::s_isCaptureScreen = false;
bool YRUtils::s_isCaptureScreenFrameSize = false;
eng::Vec2 YRUtils::s_isCaptureScreenOffset;
