#pragma once

#include <vorn_dsp/vorn_dsp.h>

#include <string>

/** Runs a test with kernels of at most `lanes` lanes (8, 4 or 1), so that
    the narrower ones, the scalar reference included, are checked too on
    processors that have the wider ones. */
struct KernelWidth
{
    explicit KernelWidth (int lanes) { juce::vorn_dsp::simd::widestAllowed() = lanes; }
    ~KernelWidth() { juce::vorn_dsp::simd::widestAllowed() = 8; }
};

/** "EightLanes", "FourLanes" or "Scalar", for test names. */
inline std::string laneName (int lanes)
{
    return lanes >= 8 ? "EightLanes" : (lanes >= 4 ? "FourLanes" : "Scalar");
}
