/*
 * Tests the shared scratch pool and the effect's use of it. The pool lends fixed areas as Loan
 * objects, gives null when none is free or big enough, and lends a returned area again. Effects
 * borrow scratch block by block, so the second test checks that an effect's output is the same bit
 * for bit whether it runs alone, interleaved with other effects, or with every area held
 * elsewhere. The pool's state lives in static members, so loans still held by one test affect what
 * the next one can borrow.
 */
#include <vorn_dsp/vorn_dsp.h>
#include "../../support/TestSignals.h"
#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace juce::vorn_dsp;
using Multistage = PalimpsesterMultistage<float, 3>;
using Pool = ScratchPool<float>;

TEST (ScratchPool, LendsEachAreaToOneBorrowerAtATimeAndRefusesWhatDoesNotFit)
{
    constexpr size_t floats = 1000;
    Pool::reserve (floats);

    std::vector<Pool::Loan> loans;
    std::set<float*> lent;
    // One more attempt than maxAreas, so a pool lending past its limit would be caught.
    for (int i = 0; i <= Pool::maxAreas; ++i)
    {
        auto loan = Pool::borrow (floats);
        if (loan.memory() == nullptr)
            break;
        // set::insert reports false for an address already seen.
        EXPECT_TRUE (lent.insert (loan.memory()).second) << "an area lent twice";
        loans.push_back (std::move (loan));
    }

    ASSERT_FALSE (loans.empty());
    EXPECT_LE (loans.size(), (size_t) Pool::maxAreas);
    EXPECT_EQ (Pool::borrow (floats).memory(), nullptr) << "every area is lent, yet one more loan was given";

    // The first area, given back, is the one lent next.
    auto* first = loans.front().memory();
    // Erasing destroys the loan, which gives its area back.
    loans.erase (loans.begin());
    EXPECT_EQ (Pool::borrow (floats).memory(), first);

    loans.clear();
    // Every area is free again, yet none holds 2^40 floats.
    EXPECT_EQ (Pool::borrow ((size_t) 1 << 40).memory(), nullptr) << "an area too small was lent";
}

/** One effect with a setting of its own, fed block by block. */
struct Effect
{
    Effect (bool parallel, float micros, int segments, float mix, int seed) : input (noise (2, length, seed))
    {
        dsp.prepare ({ 48000.0, (juce::uint32) blockSize, 2 });
        dsp.setModeIndex (parallel ? 1 : 0);
        for (int s = 0; s < 3; ++s)
        {
            // The stages get different counts and sizes (segments, +7, +14; micros, /2, /3), so
            // their scratch use differs.
            dsp.setSegmentCount (s, segments + 7 * s);
            dsp.setSegmentMicroseconds (s, micros / (float) (s + 1));
            dsp.setMix (s, mix);
        }
        dsp.setTone (70);
        // Reset after the settings, then output starts as a copy of input and is processed in
        // place.
        dsp.reset();
        output.makeCopyOf (input);
    }

    void processBlock (int b)
    {
        juce::dsp::AudioBlock<float> block (output.getArrayOfWritePointers(), 2, (size_t) (b * blockSize), (size_t) blockSize);
        dsp.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    static constexpr int blockSize = 64, blocks = 200, length = blockSize * blocks;
    Multistage dsp { { "Series", "Parallel" } };
    juce::AudioBuffer<float> input, output;
};

void expectSameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, const char* how)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << how << ": channel " << c << " sample " << i;
}

// Effects lend each other the stages' scratch block by block: whether an
// effect works alone, between others that leave their own values in the
// same area, or in memory of its own (every area lent elsewhere), it gives
// the same samples.
TEST (ScratchPool, AnEffectSoundsTheSameAloneBetweenOthersAndInItsOwnMemory)
{
    for (const bool parallel : { false, true })
    {
        Effect alone (parallel, 9, 13, 100, 1);
        for (int b = 0; b < Effect::blocks; ++b)
            alone.processBlock (b);
        ASSERT_GT (alone.output.getMagnitude (0, Effect::length), 0.1f);

        Effect amongOthers (parallel, 9, 13, 100, 1);
        // The other effects differ in mode, sizes, mix and seed, so what they leave in a shared
        // area differs from amongOthers' own values.
        Effect other (! parallel, 1, 91, 120, 2), another (parallel, 40, 2, 60, 3);
        for (int b = 0; b < Effect::blocks; ++b)
        {
            other.processBlock (b);
            amongOthers.processBlock (b);
            another.processBlock (b);
        }
        expectSameSamples (amongOthers.output, alone.output, "between other effects");

        Effect ownMemory (parallel, 9, 13, 100, 1);
        std::vector<Pool::Loan> everyArea;
        while (everyArea.size() < (size_t) Pool::maxAreas)
        {
            // A request for 0 floats fits any free area, so the loop takes every area the pool
            // has.
            auto loan = Pool::borrow (0);
            if (loan.memory() == nullptr)
                break;
            everyArea.push_back (std::move (loan));
        }
        for (int b = 0; b < Effect::blocks; ++b)
            ownMemory.processBlock (b);
        expectSameSamples (ownMemory.output, alone.output, "in its own memory");
    }
}
} // namespace
