/*******************************************************************************
 BEGIN_JUCE_MODULE_DECLARATION

  ID:                 vorn_dsp
  vendor:             Quillmark
  version:            1.1.3
  name:               Palimpsester DSP
  description:        Block-processing frame, smoothed arguments, delay memory,
                      filters and the segment-mirroring stages of Palimpsester.
  license:            Proprietary
  minimumCppStandard: 17

  dependencies:       juce_audio_basics, juce_dsp

 END_JUCE_MODULE_DECLARATION
*******************************************************************************/

#pragma once
#define VORN_DSP_H_INCLUDED

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <iomanip>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "simd/vorn_InstructionSets.h"
#include "simd/vorn_Lanes.h"

namespace juce::vorn_dsp
{
#define VORN_LANE_FORMULA_FUNCTION
#include "simd/vorn_LaneFormulas.h"
#undef VORN_LANE_FORMULA_FUNCTION
} // namespace juce::vorn_dsp

#if VORN_DSP_AVX2
namespace juce::vorn_dsp::avx2
{
 // The same formula header is compiled twice, once with this macro empty in the outer namespace
 // and once here with it set to VORN_AVX2_FUNCTION. Each formula therefore exists in two copies,
 // and the copy in avx2 carries that marking. The header must stay includable more than once for
 // this to work. The #undef after each inclusion keeps the macro from reaching the processor,
 // memory and stage headers that follow. Those headers come after both copies, so any of them can
 // call either copy.
 #define VORN_LANE_FORMULA_FUNCTION VORN_AVX2_FUNCTION
 #include "simd/vorn_LaneFormulas.h"
 #undef VORN_LANE_FORMULA_FUNCTION
} // namespace juce::vorn_dsp::avx2
#endif

#include "processor/vorn_Processor.h"
#include "processor/vorn_FixedBlockFifo.h"
#include "processor/vorn_TimelineFollower.h"
#include "arguments/vorn_BusyFlag.h"
#include "arguments/vorn_Arguments.h"
#include "memory/vorn_PerChannel.h"
#include "memory/vorn_CircularBuffer.h"
#include "memory/vorn_StageScratch.h"
#include "filters/vorn_IIRFilter.h"
#include "stage/vorn_SegmentKernelsSse.h"
#include "stage/vorn_SegmentKernelsAvx.h"
#include "stage/vorn_SegmentKernels.h"
#include "stage/vorn_PalimpsesterStage.h"
#include "multistage/vorn_ParallelSum.h"
#include "multistage/vorn_PalimpsesterMultistage.h"
