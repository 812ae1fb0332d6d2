// The display scale, per process.
#include "talvo/base/display_scale.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/process.h"
#include "platform/window/window.h"

namespace {
// The double nearest 1/96.
constexpr double kOneNinetySixth = 0.010416666666666666;

struct Scale {
    double value = 1.0;
};
kernel::ProcessLocal<Scale> scale;
} // namespace

void ComputeDisplayScale() {
    HDC screen = GetDC(nullptr);
    scale->value = GetDeviceCaps(screen, LOGPIXELSX) * kOneNinetySixth;
    ReleaseDC(nullptr, screen);
}

double DisplayScale() {
    return scale->value;
}
