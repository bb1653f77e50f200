#pragma once

// Which instruction sets the library's kernels use, decided once for every
// folder of the module (included first by vorn_dsp.h):
// - VORN_DSP_SSE: four lanes (SSE2), wherever the compiler targets it;
// - VORN_DSP_AVX2: eight lanes (AVX2), compiled beside the four-lane code
//   with VORN_AVX2_FUNCTION and chosen at run time (avx2::isAvailable).
// Without either, the scalar code runs.

#if defined(__SSE2__) || defined(_M_X64)
 #define VORN_DSP_SSE 1
 #include <emmintrin.h>
#else
 #define VORN_DSP_SSE 0
#endif

#if VORN_DSP_SSE && (defined(__GNUC__) || defined(__clang__))
 #define VORN_DSP_AVX2 1
 #include <immintrin.h>
 #define VORN_AVX2_FUNCTION __attribute__ ((target ("avx2")))
#else
 #define VORN_DSP_AVX2 0
#endif
