/*
 * Sorts a format into the two sample layouts the engine reads, 32-bit float or 16-bit integer, or
 * Unsupported.
 */
#include "audio/WaveFormat.h"

namespace {

bool IsFloatFormat(const WaveFormat& format) {
    if (format.formatTag == kWaveFormatIeeeFloat) return true;
    return format.formatTag == kWaveFormatExtensible && format.subFormatTag == kWaveFormatIeeeFloat;
}

}  // namespace

SampleClass ClassifyFormat(const WaveFormat& format) {
    const bool isFloat = IsFloatFormat(format);
    if (isFloat && format.bitsPerSample == 32) return SampleClass::Float;
    // Any non-float tag with 16 bits counts as integer, including extensible with a non-float
    // subformat.
    if (!isFloat && format.bitsPerSample == 16) return SampleClass::Int16;
    return SampleClass::Unsupported;
}
