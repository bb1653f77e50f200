// A state block as a host hands it back: any bytes at all, up to a
// megabyte. A block that is refused changes nothing; one that is taken can
// be written out again and read back to the same parameters. A restore that
// freezes is caught by the fuzzer's timeout; how long restores take is the
// document benchmark's to measure, not a clock in a test's to judge.
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzz::processor();

    juce::MemoryBlock before;
    processor.getStateData (before, false);

    const auto accepted = processor.setFromStateData (data, (int) size);

    if (! accepted)
    {
        juce::MemoryBlock after;
        processor.getStateData (after, false);
        fuzz::require (fuzz::sameBytes (after, before), "after == before");
        return 0;
    }

    juce::MemoryBlock written;
    processor.getStateData (written, true);
    fuzz::require (processor.setFromStateData (written.getData(), (int) written.getSize()),
                   "processor.setFromStateData (written.getData(), (int) written.getSize())");

    juce::MemoryBlock again;
    processor.getStateData (again, true);
    fuzz::require (fuzz::sameBytes (again, written), "again == written");
    return 0;
}
