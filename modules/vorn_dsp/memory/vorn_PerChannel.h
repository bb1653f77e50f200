#pragma once

namespace juce::vorn_dsp
{

/** One value per channel, kept inside its owner for up to two channels (mono
    and stereo, what hosts give) and on the heap only beyond. A host runs
    many instances in turn every block: a small array on the heap of its own
    brings a cache line of its own into every instance's block, while values
    kept inside their owner lie on the lines its other fields bring anyway.
    Sized while preparing; reading and writing never allocate. */
template <typename T>
class PerChannel
{
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    /** `count` values, each `value`; allocates only for more than two. */
    void assign (int count, T value)
    {
        numValues = jmax (0, count);
        heapValues.assign (numValues > inlineCount ? (size_t) numValues : 0, value);
        std::fill (begin(), end(), value);
    }

    int size() const noexcept { return numValues; }
    bool empty() const noexcept { return numValues == 0; }

    T& operator[] (size_t c) noexcept { return begin()[c]; }
    const T& operator[] (size_t c) const noexcept { return begin()[c]; }

    T* begin() noexcept { return numValues > inlineCount ? heapValues.data() : inlineValues; }
    T* end() noexcept { return begin() + numValues; }
    const T* begin() const noexcept { return numValues > inlineCount ? heapValues.data() : inlineValues; }
    const T* end() const noexcept { return begin() + numValues; }

    friend bool operator== (const PerChannel& a, const PerChannel& b) noexcept
    {
        return std::equal (a.begin(), a.end(), b.begin(), b.end());
    }

    friend bool operator== (const PerChannel& a, const std::vector<T>& b) noexcept
    {
        return std::equal (a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr int inlineCount = 2;
    T inlineValues[inlineCount] {};
    int numValues = 0;
    std::vector<T> heapValues;
};

} // namespace juce::vorn_dsp
