// Reports how much heap memory the processor holds once constructed and prepared, at several sample
// rates, and what one prepared instance of each module type holds. Figures come from the allocator's
// own accounting (mallinfo2: bytes in use in the arenas plus blocks mapped on their own), so they
// include everything allocated through malloc, operator new and the framework's heap blocks.

#include "engine/PluginProcessor.h"
#include <juce_events/juce_events.h>

#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
    std::size_t heapInUse()
    {
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }

    double megabytes (std::size_t bytes) { return (double) bytes / (1024.0 * 1024.0); }

    constexpr int blockSize = 512;
    constexpr double rates[] = { 44100.0, 96000.0, 192000.0 };

    // Heap held by one instance of a module class, constructed and prepared for stereo at a rate.
    template <typename Module>
    std::size_t moduleBytes (double sampleRate)
    {
        const auto before = heapInUse();
        auto module = std::make_unique<Module>();
        module->prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        return heapInUse() - before;
    }

    template <typename Module>
    void reportModule (const char* name)
    {
        std::printf ("  %-10s", name);
        for (double rate : rates)
            std::printf ("  %10.3f", megabytes (moduleBytes<Module> (rate)));
        std::printf ("\n");
    }

    void reportProcessor()
    {
        std::printf ("Processor (6 slots x 16 modules, stereo, blocks of %d), MB:\n", blockSize);
        std::printf ("  %-10s  %12s  %12s\n", "rate", "constructed", "prepared");
        for (double rate : rates)
        {
            const auto before = heapInUse();
            auto processor = std::make_unique<VelmoraFxAudioProcessor>();
            const auto constructed = heapInUse() - before;
            processor->prepareToPlay (rate, blockSize);
            const auto prepared = heapInUse() - before;
            std::printf ("  %-10.0f  %12.3f  %12.3f\n", rate, megabytes (constructed), megabytes (prepared));
        }

        // Preparing again at a lower rate gives the lower rate's figure back: buffers follow the rate.
        const auto before = heapInUse();
        auto processor = std::make_unique<VelmoraFxAudioProcessor>();
        processor->prepareToPlay (192000.0, blockSize);
        processor->prepareToPlay (44100.0, blockSize);
        std::printf ("  192000 then 44100: %.3f MB\n\n", megabytes (heapInUse() - before));
    }

    void reportModules()
    {
        std::printf ("One prepared module instance (stereo), MB:\n");
        std::printf ("  %-10s", "module");
        for (double rate : rates)
            std::printf ("  %10.0f", rate);
        std::printf ("\n");
        reportModule<Drive> ("Drive");
        reportModule<Wobble> ("Tremolo");
        reportModule<Digital> ("Digital");
        reportModule<Tape> ("Tape");
        reportModule<FilterEq> ("Filter");
        reportModule<DelaySlot> ("Delay");
        reportModule<ReverbSlot> ("Reverb");
        reportModule<Reverse> ("Reverse");
        reportModule<Galaxy> ("Galaxy");
        reportModule<Chorus> ("Chorus");
        reportModule<EQ> ("EQ");
        reportModule<Wah> ("Wah");
        reportModule<Phaser> ("Phaser");
        reportModule<HalfTime> ("Half-Time");
        reportModule<Exciter> ("Exciter");
        reportModule<Sampler> ("Boom Bap");
    }
}

int main()
{
    // The processor creates its user-preset folder under the home folder: use a fresh one.
    std::string home = "/tmp/kivo-memory-home-XXXXXX";
    if (mkdtemp (home.data()) != nullptr)
        setenv ("HOME", home.c_str(), 1);

    {
        juce::ScopedJuceInitialiser_GUI framework;
        reportProcessor();
        reportModules();
    }

    juce::File (home).deleteRecursively();
    return 0;
}
