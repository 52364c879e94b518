// Processing cost of the processor as a real-time factor: seconds of audio processed per second of
// CPU time, median of several runs, at 48 kHz stereo in 512-sample blocks.
#include "engine/PluginProcessor.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double secondsPerRun = 3.0;
    constexpr int runs = 5;

    double cpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    void setNormalised (VelmoraFxAudioProcessor& p, const juce::String& id, float value)
    {
        p.apvts.getParameter (id)->setValueNotifyingHost (value);
    }

    void resetToDefaults (VelmoraFxAudioProcessor& p)
    {
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (param->getDefaultValue());
    }

    // Six slots of one module type at amount 0.7, the other controls at their middle.
    std::function<void (VelmoraFxAudioProcessor&)> sixOf (int type)
    {
        return [type] (VelmoraFxAudioProcessor& p)
        {
            resetToDefaults (p);
            for (int s = 0; s < numSlots; ++s)
            {
                setNormalised (p, typeParamId (s), (float) type / 16.0f);
                setNormalised (p, amountParamId (s), 0.7f);
            }
        };
    }

    // The six most expensive module settings in one rack: a worst case for a factory-like rack.
    void heaviestRack (VelmoraFxAudioProcessor& p)
    {
        resetToDefaults (p);
        const struct { int type, style; } rack[] = { { ModuleType::tape, 0 },   { ModuleType::filter, 4 },
                                                     { ModuleType::reverb, 1 }, { ModuleType::galaxy, 4 },
                                                     { ModuleType::boomBap, 2 }, { ModuleType::drive, 4 } };
        for (int s = 0; s < numSlots; ++s)
        {
            setNormalised (p, typeParamId (s), (float) rack[s].type / 16.0f);
            setNormalised (p, amountParamId (s), 0.7f);
            setNormalised (p, styleParamId (s), (float) rack[s].style / 4.0f);
        }
    }

    double realTimeFactor (const std::function<void (VelmoraFxAudioProcessor&)>& configure)
    {
        VelmoraFxAudioProcessor processor;
        configure (processor);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);
        const int blocksPerRun = (int) (secondsPerRun * sampleRate / blockSize);

        std::vector<double> factors;
        for (int run = 0; run < runs; ++run)
        {
            double busy = 0.0;
            for (int b = 0; b < blocksPerRun; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, 0.3f * (float) std::sin (0.0131 * (b * blockSize + i))
                                                    + 0.05f * (random.nextFloat() - 0.5f));
                const double start = cpuSeconds();
                processor.processBlock (buffer, midi);
                busy += cpuSeconds() - start;
            }
            factors.push_back (blocksPerRun * blockSize / sampleRate / busy);
        }
        std::sort (factors.begin(), factors.end());
        return factors[factors.size() / 2];
    }

    void report (const juce::String& name, double factor)
    {
        std::printf ("%-28s %10.1f x real time\n", name.toRawUTF8(), factor);
        std::fflush (stdout);
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI framework;
    std::printf ("KIVO FX benchmark: 48 kHz stereo, %d-sample blocks, median of %d runs of %.0f s\n",
                 blockSize, runs, secondsPerRun);

    report ("Empty rack", realTimeFactor (sixOf (ModuleType::empty)));
    for (int type = 1; type < ModuleType::count; ++type)
        report ("6 x " + moduleTypeNames()[type], realTimeFactor (sixOf (type)));
    report ("Heaviest rack", realTimeFactor (heaviestRack));

    VelmoraFxAudioProcessor programs;
    for (int i = 0; i < VelmoraFxAudioProcessor::getNumFactoryPresets(); ++i)
        report ("Preset " + programs.getProgramName (i),
                realTimeFactor ([i] (VelmoraFxAudioProcessor& p) { p.setCurrentProgram (i); }));
    return 0;
}
