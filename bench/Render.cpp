// Renders the processor's output for a fixed set of cases (every module at a grid of settings and with
// moving controls, every module at several sample rates, the master section, every factory preset) and
// compares two sets of renders sample for sample. Used to show that an optimisation leaves the sound as
// it was:
//   KivoRender write DIR [--only SUBSTR] [--exact]
//   KivoRender compare OLD_DIR NEW_DIR [--tolerance T]
// --exact runs every module that has a fast form in its exact reference form instead.
#include "effects/dsp/Approximations.h"
#include "engine/PluginProcessor.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace
{
    using Configure = std::function<void (VelmoraFxAudioProcessor&, int block)>;

    struct RenderCase
    {
        juce::String name;
        double sampleRate;
        double seconds;
        Configure configure; // called before the first block (block -1) and before every block
    };

    void setNormalised (VelmoraFxAudioProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        if (parameter->getValue() != value)
            parameter->setValueNotifyingHost (value);
    }

    void setSlot (VelmoraFxAudioProcessor& p, int slot, int type, int style, float amount, float p1, float p2)
    {
        setNormalised (p, typeParamId (slot), normalisedType (type));
        setNormalised (p, styleParamId (slot), normalisedStyle (style));
        setNormalised (p, amountParamId (slot), amount);
        setNormalised (p, p1ParamId (slot), p1);
        setNormalised (p, p2ParamId (slot), p2);
    }

    // A host that plays at 100 bpm from the start, so the tempo-locked modules follow a transport.
    struct PlayingHost : juce::AudioPlayHead
    {
        double sampleRate = 48000.0;
        juce::int64 samplePosition = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (100.0);
            info.setIsPlaying (true);
            info.setTimeInSamples (samplePosition);
            info.setPpqPosition ((double) samplePosition / sampleRate * 100.0 / 60.0);
            return info;
        }
    };

    // Input: two detuned sweeps with a little noise, a loud passage that reaches the limiter, a silent
    // passage that lets the modules' gates close, then the sweeps again.
    float inputSample (int channel, juce::int64 i, double sampleRate, juce::Random& noise)
    {
        const double t = (double) i / sampleRate;
        const double phase = juce::MathConstants<double>::twoPi * (80.0 * t + 900.0 * t * t) * (channel == 0 ? 1.0 : 1.013);
        const double section = std::fmod (t, 1.0);
        const double level = section < 0.35 ? 0.45 : section < 0.5 ? 1.6 : section < 0.7 ? 0.0 : 0.3;
        return (float) (level * std::sin (phase)) + (level > 0.0 ? 0.04f * (noise.nextFloat() - 0.5f) : 0.0f);
    }

    // Block sizes cycle through odd and extreme lengths so per-block work meets every boundary.
    constexpr int preparedBlock = 512;
    constexpr int blockPattern[] = { 256, 1, 77, 512, 13, 400, 2, 128 };

    // The seed every Tape's hiss starts from in a render.
    constexpr juce::int64 renderHissSeed = 0x6b69766f;

    std::vector<float> render (const RenderCase& c)
    {
        VelmoraFxAudioProcessor processor;
        PlayingHost host;
        host.sampleRate = c.sampleRate;
        processor.setPlayHead (&host);
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        c.configure (processor, -1);
        processor.setRateAndBufferSizeDetails (c.sampleRate, preparedBlock);
        processor.prepareToPlay (c.sampleRate, preparedBlock);
        // Every Tape plays the hiss from one seed, so a case renders the same on every run.
        processor.chain.setTapeHissSeed (renderHissSeed);

        const auto total = (juce::int64) (c.seconds * c.sampleRate);
        std::vector<float> out;
        out.reserve ((size_t) total * 2);
        juce::AudioBuffer<float> buffer (2, preparedBlock);
        juce::MidiBuffer midi;
        juce::Random noise (7);

        int block = 0;
        for (juce::int64 start = 0; start < total; ++block)
        {
            const int n = (int) juce::jmin ((juce::int64) blockPattern[block % (int) std::size (blockPattern)], total - start);
            c.configure (processor, block);
            buffer.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, inputSample (ch, start + i, c.sampleRate, noise));
            host.samplePosition = start;
            processor.processBlock (buffer, midi);
            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    out.push_back (buffer.getSample (ch, i));
            start += n;
        }
        return out;
    }

    std::vector<RenderCase> allCases()
    {
        std::vector<RenderCase> cases;
        const auto& names = moduleTypeNames();

        for (int type = 1; type < ModuleType::count; ++type)
        {
            const juce::String module = names[type].removeCharacters (" -&");

            // Still controls: a grid of settings in slot 2 (the other slots Empty).
            for (int style = 0; style < 5; ++style)
                for (float amount : { 0.4f, 1.0f })
                    for (float p1 : { 0.0f, 0.6f, 1.0f })
                        for (float p2 : { 0.1f, 0.9f })
                            cases.push_back ({ module + "_s" + juce::String (style) + "_a" + juce::String (amount)
                                                   + "_p" + juce::String (p1) + "_q" + juce::String (p2),
                                               48000.0, 0.25,
                                               [=] (VelmoraFxAudioProcessor& p, int block)
                                               {
                                                   if (block < 0)
                                                       setSlot (p, 1, type, style, amount, p1, p2);
                                               } });

            // Moving controls: every knob sweeps, the style steps every 100 blocks, the module is
            // muted for a while and comes back.
            cases.push_back ({ module + "_moving", 48000.0, 1.5,
                               [=] (VelmoraFxAudioProcessor& p, int block)
                               {
                                   const float u = (float) juce::jmax (0, block) / 280.0f;
                                   const float wave = 0.5f - 0.5f * std::cos (u * 6.0f);
                                   setSlot (p, 0, type, (juce::jmax (0, block) / 100) % 5, wave,
                                            1.0f - wave * 0.8f, std::fmod (u * 1.7f, 1.0f));
                                   setNormalised (p, muteParamId (0), block > 150 && block < 170 ? 1.0f : 0.0f);
                               } });

            for (double rate : { 8000.0, 44100.0, 96000.0, 192000.0 })
                cases.push_back ({ module + "_rate" + juce::String ((int) rate), rate, 0.25,
                                   [=] (VelmoraFxAudioProcessor& p, int block)
                                   {
                                       if (block < 0)
                                           setSlot (p, 0, type, 2, 0.8f, 0.7f, 0.3f);
                                   } });
        }

        // The master section alone: trim, mix and both cuts move; the bypass crossfades in and out.
        cases.push_back ({ "Master_moving", 48000.0, 1.5,
                           [] (VelmoraFxAudioProcessor& p, int block)
                           {
                               const float u = (float) juce::jmax (0, block) / 300.0f;
                               setNormalised (p, outputTrimParamId, 0.5f + 0.5f * std::sin (u * 5.0f));
                               setNormalised (p, chainMixParamId, 0.5f + 0.5f * std::cos (u * 3.0f));
                               setNormalised (p, cutLowParamId, juce::jlimit (0.0f, 1.0f, std::sin (u * 2.0f)));
                               setNormalised (p, cutHighParamId, juce::jlimit (0.0f, 1.0f, 1.2f - u));
                               setNormalised (p, bypassParamId, (block / 120) % 2 == 1 ? 1.0f : 0.0f);
                           } });

        VelmoraFxAudioProcessor programs;
        for (int i = 0; i < VelmoraFxAudioProcessor::getNumFactoryPresets(); ++i)
            cases.push_back ({ "Preset_" + juce::String (i) + "_" + programs.getProgramName (i).removeCharacters (" &"),
                               48000.0, 1.5,
                               [i] (VelmoraFxAudioProcessor& p, int block)
                               {
                                   if (block < 0)
                                       p.setCurrentProgram (i);
                               } });
        return cases;
    }

    bool matches (const juce::String& name, const juce::String& filter)
    {
        return filter.isEmpty() || name.containsIgnoreCase (filter);
    }

    int write (const juce::File& folder, const juce::String& filter)
    {
        folder.createDirectory();
        int count = 0;
        for (const auto& c : allCases())
        {
            if (! matches (c.name, filter))
                continue;
            const auto samples = render (c);
            folder.getChildFile (c.name + ".f32").replaceWithData (samples.data(), samples.size() * sizeof (float));
            ++count;
        }
        std::printf ("wrote %d renders to %s\n", count, folder.getFullPathName().toRawUTF8());
        return 0;
    }

    std::vector<float> readSamples (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        std::vector<float> samples (data.getSize() / sizeof (float));
        std::memcpy (samples.data(), data.getData(), samples.size() * sizeof (float));
        return samples;
    }

    // Prints every case that differs and a summary; fails when a case is missing, differs in length or
    // differs by more than the tolerance anywhere.
    int compare (const juce::File& oldFolder, const juce::File& newFolder, double tolerance)
    {
        int identical = 0, within = 0, failed = 0;
        double largest = 0.0;
        for (const auto& oldFile : oldFolder.findChildFiles (juce::File::findFiles, false, "*.f32"))
        {
            const auto newFile = newFolder.getChildFile (oldFile.getFileName());
            const auto a = readSamples (oldFile);
            const auto b = readSamples (newFile);
            if (! newFile.existsAsFile() || a.size() != b.size())
            {
                std::printf ("%-40s missing or of another length\n", oldFile.getFileNameWithoutExtension().toRawUTF8());
                ++failed;
                continue;
            }

            double maxDiff = 0.0;
            size_t firstDiff = a.size();
            for (size_t i = 0; i < a.size(); ++i)
            {
                const double d = std::abs ((double) a[i] - (double) b[i]);
                if (d > 0.0 && firstDiff == a.size())
                    firstDiff = i;
                if (d > maxDiff || std::isnan (d))
                    maxDiff = std::isnan (d) ? 1.0e30 : d;
            }
            largest = juce::jmax (largest, maxDiff);

            if (firstDiff == a.size())
            {
                ++identical;
                continue;
            }
            const bool ok = maxDiff <= tolerance;
            ok ? ++within : ++failed;
            std::printf ("%-40s max difference %.3g (%.1f dBFS), first at frame %zu%s\n",
                         oldFile.getFileNameWithoutExtension().toRawUTF8(), maxDiff,
                         20.0 * std::log10 (juce::jmax (maxDiff, 1.0e-30)), firstDiff / 2, ok ? "" : "  OVER TOLERANCE");
        }
        std::printf ("%d identical, %d within %.3g, %d failed; largest difference %.3g\n",
                     identical, within, tolerance, failed, largest);
        return failed == 0 && identical + within > 0 ? 0 : 1;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::StringArray args (argv + 1, argc - 1);
    const auto option = [&] (const char* name, const juce::String& fallback)
    {
        const int i = args.indexOf (name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };

    dsp::useExactForms (args.contains ("--exact"));
    if (args.size() >= 2 && args[0] == "write")
        return write (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]), option ("--only", {}));
    if (args.size() >= 3 && args[0] == "compare")
        return compare (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]),
                        juce::File::getCurrentWorkingDirectory().getChildFile (args[2]),
                        option ("--tolerance", "0").getDoubleValue());

    std::printf ("usage: KivoRender write DIR [--only SUBSTR] [--exact]\n"
                 "       KivoRender compare OLD_DIR NEW_DIR [--tolerance T]\n");
    return 2;
}
