#pragma once

#include <vorn_dsp/vorn_dsp.h>

/** Runs a test with the eight-lane kernels allowed or not, so that the
    four-lane ones are checked too on processors that have AVX2. */
struct KernelWidth
{
    explicit KernelWidth (bool wide)
    {
       #if VORN_DSP_AVX2
        juce::vorn_dsp::avx2::allowed() = wide;
       #else
        (void) wide;
       #endif
    }

    ~KernelWidth()
    {
       #if VORN_DSP_AVX2
        juce::vorn_dsp::avx2::allowed() = true;
       #endif
    }
};
