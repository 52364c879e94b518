#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include "effects/dsp/Blocks.h"
#include <vector>

// The framework's reverb tank (juce::Reverb: per channel eight parallel combs with damped feedback and
// four all-passes in series, its gains and damping smoothed over 10 ms), computed with the same float
// operations in the same order, so its output is the framework's to the bit, at a fraction of the cost:
// the combs run four at a time in vector registers, four samples at a time between the points where a
// comb's ring wraps, the all-passes run stage by stage over a block, and settled smoothers are read once
// per block.
namespace dsp
{
    class ReverbTank
    {
    public:
        using Parameters = juce::Reverb::Parameters;

        // Like the framework's tank, a new tank holds the default parameters and is sized for 44.1 kHz.
        ReverbTank();

        // Sizes the combs and all-passes for the rate, clears them and sets the smoothers to their targets.
        void prepare (double sampleRate);
        void reset();

        void setParameters (const Parameters& newParameters);
        const Parameters& getParameters() const { return parameters; }

        // Replaces a block with the reverb of it: both channels, or only the left one when right is null.
        void process (float* left, float* right, int numSamples);

        static constexpr int numCombs = 8;
        static constexpr int numAllPasses = 4;

    private:
        // A comb: a ring of its own length, read and written at one index, and its damping state.
        struct Comb
        {
            std::vector<float> ring;
            int index = 0;
            float last = 0.0f;
        };

        struct AllPass
        {
            std::vector<float> ring;
            int index = 0;

            void run (float* samples, int numSamples);
        };


        // Per-sample values of a chunk: the tank input, both comb sums, the five smoothed values, and the
        // combs' values by group of four combs, one sample of a group to a row.
        struct Chunk
        {
            float input[chunkSize], sum[2][chunkSize];
            float damping[chunkSize], feedback[chunkSize], dry[chunkSize], wet1[chunkSize], wet2[chunkSize];
            alignas (16) float combValues[2 * numCombs / 4][chunkSize][4];
        };

        // The read-and-write position of every comb at the start of a stretch in which no ring wraps.
        template <int numChannels>
        using StretchPointers = float* [(size_t) numChannels][numCombs];

        template <int numChannels>
        void runCombs (int numSamples);
        template <int numChannels>
        void runCombSample (const StretchPointers<numChannels>& rings, int sample, int offset);
        template <int numChannels>
        int runCombQuads (const StretchPointers<numChannels>& rings, int start, int numSamples);
        void processChunk (float* left, float* right, int numSamples);

        Comb combs[2][numCombs];
        AllPass allPasses[2][numAllPasses];
        Chunk chunk;
        Parameters parameters;
        float gain = 0.015f;
        juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
    };
}
