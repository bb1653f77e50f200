// A state block as a host hands it back: any bytes at all, up to a
// megabyte. A block that is refused changes nothing; one that is taken can
// be written out again and read back to the same parameters; and no
// restore takes long (the release build restores any such block in under
// 50 ms; the sanitizers slow it several times, hence the wider bound).
#include "FuzzTarget.h"

#include <chrono>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzz::processor();

    juce::MemoryBlock before;
    processor.getStateData (before, false);

    const auto start = std::chrono::steady_clock::now();
    const auto accepted = processor.setFromStateData (data, (int) size);
    const auto took = std::chrono::steady_clock::now() - start;
    fuzz::require (took < std::chrono::milliseconds (500), "a restore takes under 500 ms (sanitizers on)");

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
