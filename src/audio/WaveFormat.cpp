#include "audio/WaveFormat.h"

namespace {

bool IsFloatFormat(const WaveFormat& format) {
    if (format.wFormatTag == kWaveFormatIeeeFloat) return true;
    return format.wFormatTag == kWaveFormatExtensible &&
           format.subFormatData1 == kWaveFormatIeeeFloat;
}

}  // namespace

SampleClass ClassifyFormat(const WaveFormat& format) {
    const bool isFloat = IsFloatFormat(format);
    if (isFloat && format.wBitsPerSample == 32) return SampleClass::Float;
    if (!isFloat && format.wBitsPerSample == 16) return SampleClass::Int16;
    return SampleClass::Unsupported;
}
