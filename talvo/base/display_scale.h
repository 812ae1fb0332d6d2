// The display scale: the screen's logical pixels per inch over 96, computed once, and the
// conversion of every fixed pixel size written for 96 dots per inch.
#pragma once

// Reads LOGPIXELSX of the screen and keeps the scale for the process.
void ComputeDisplayScale();
// 1.0 until computed.
double DisplayScale();
// n pixels at 96 dpi, at the device's scale, truncated toward zero.
inline int px(int n) {
    return static_cast<int>(n * DisplayScale());
}
