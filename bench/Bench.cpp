// Processing cost of the processor as a real-time factor: seconds of audio processed per second of
// CPU time, median of several runs, at 48 kHz stereo in 512-sample blocks. Then the block-time jitter a
// host sees at 64-sample blocks while modules and programs change under the heaviest factory preset.
#include "bench/StockRack.h"
#include "engine/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{
    // The rate, channel count and block size are shared by the processor rows and the stock rack,
    // so their factors compare directly. The printed headings spell out "48 kHz stereo" as plain
    // text, so a change to the rate or channel count must be made there too.
    constexpr double sampleRate = 48000.0;
    constexpr int numChannels = 2;
    constexpr int blockSize = 512;

    struct Options
    {
        juce::StringArray only; // row-name substrings, any of which selects a row; empty selects all
        int runs = 5;
        double seconds = 3.0;
        bool list = false, tsv = false, jitter = false;
    };

    using BlockFunction = std::function<void (juce::AudioBuffer<float>&)>;
    using Configure = std::function<void (VelmoraFxAudioProcessor&)>;

    // A row holds only the recipe for its measurement: nothing is built until prepare() is called,
    // so listing or skipping a row costs no processor. The function that prepare() returns owns
    // what it built and frees it when destroyed.
    struct Row
    {
        juce::String name;
        std::function<BlockFunction()> prepare;
        // -1 marks a row that is not a factory preset; both searches for the heaviest preset pass
        // over such rows.
        int presetIndex = -1;
    };

    struct Measurement
    {
        // A higher factor means a cheaper row. The RMS covers only the last block of the last run
        // and serves as a check that sound came out.
        double factor, outputRms;
    };

    // The clock argument decides what is measured: the rows pass the thread's CPU clock, the
    // jitter run passes the monotonic wall clock.
    double clockSeconds (clockid_t clock)
    {
        timespec t {};
        clock_gettime (clock, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    // The value is the host's 0 to 1 form, not the parameter's own units. The id must exist, since
    // the looked-up pointer is used unchecked.
    void setNormalised (VelmoraFxAudioProcessor& p, const juce::String& id, float value)
    {
        p.apvts.getParameter (id)->setValueNotifyingHost (value);
    }

    void setSlotType (VelmoraFxAudioProcessor& p, int slot, int type)
    {
        // Maps the choice index onto 0 to 1: index 0 gives 0.0 and the last index, count - 1,
        // gives 1.0. The casts keep this from being an integer division.
        setNormalised (p, typeParamId (slot), (float) type / (float) (ModuleType::count - 1));
    }

    void resetToDefaults (VelmoraFxAudioProcessor& p)
    {
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (param->getDefaultValue());
    }

    // One module type per slot at amount 0.7, the other controls at their defaults.
    Configure rackOf (std::vector<int> types)
    {
        // The list is captured by value because the returned function outlives the argument. It
        // needs at least numSlots entries, as it is indexed by slot with no bounds check.
        return [types] (VelmoraFxAudioProcessor& p)
        {
            // The reset has to come first, since it covers every parameter and would undo the
            // types and amounts set below.
            resetToDefaults (p);
            for (int s = 0; s < numSlots; ++s)
            {
                setSlotType (p, s, types[(size_t) s]);
                setNormalised (p, amountParamId (s), 0.7f);
            }
        };
    }

    // The parentheses around the vector's arguments matter: they make numSlots copies of the type,
    // where braces would make a list of two numbers.
    Configure sixOf (int type) { return rackOf (std::vector<int> ((size_t) numSlots, type)); }

    // The six most expensive module settings in one rack: a worst case for a factory-like rack.
    void heaviestRack (VelmoraFxAudioProcessor& p)
    {
        // Builds the configuration and applies it at once. It must run before the styles are set,
        // because it returns every parameter, styles included, to its default.
        rackOf ({ ModuleType::tape, ModuleType::filter, ModuleType::reverb, ModuleType::galaxy, ModuleType::boomBap,
                  ModuleType::drive }) (p);
        // One style index per slot, in the order of the modules above: tape gets 0, filter 4,
        // reverb 1 and so on. Reordering one list means reordering the other.
        const int styles[numSlots] = { 0, 4, 1, 4, 2, 4 };
        for (int s = 0; s < numSlots; ++s)
            setNormalised (p, styleParamId (s), (float) styles[s] / (float) (StyleIndex::count - 1));
    }

    // The configuration is applied before prepareToPlay, so preparation already sees the chosen
    // modules. The pointer is shared because std::function requires a copyable callable, which a
    // lambda holding a unique_ptr is not.
    std::shared_ptr<VelmoraFxAudioProcessor> preparedProcessor (const Configure& configure, int samplesPerBlock)
    {
        auto processor = std::make_shared<VelmoraFxAudioProcessor>();
        configure (*processor);
        processor->setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);
        processor->prepareToPlay (sampleRate, samplesPerBlock);
        return processor;
    }

    Row processorRow (const juce::String& name, Configure configure, int presetIndex = -1)
    {
        return { name,
                 [configure]
                 {
                     auto processor = preparedProcessor (configure, blockSize);
                     // The lambda keeps the processor alive between blocks and carries its own
                     // MIDI buffer, to which the bench adds no events. It is mutable because
                     // processBlock takes that buffer by non-const reference.
                     return BlockFunction ([processor, midi = juce::MidiBuffer()] (juce::AudioBuffer<float>& buffer) mutable
                                           { processor->processBlock (buffer, midi); });
                 },
                 presetIndex };
    }

    Row stockRackRow()
    {
        return { "JUCE stock rack",
                 []
                 {
                     auto rack = std::make_shared<StockRack>();
                     // The same rate, block size and channel count as the processor rows get, so
                     // this row serves as a yardstick for them.
                     rack->prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });
                     return BlockFunction ([rack] (juce::AudioBuffer<float>& buffer) { rack->process (buffer); });
                 } };
    }

    std::vector<Row> allRows()
    {
        std::vector<Row> rows { processorRow ("Empty rack", sixOf (ModuleType::empty)) };
        for (int type = 1; type < ModuleType::count; ++type)
            rows.push_back (processorRow ("6 x " + moduleTypeNames()[type], sixOf (type)));
        rows.push_back (processorRow ("Heaviest rack", heaviestRack));
        rows.push_back (processorRow ("User rack", rackOf ({ ModuleType::drive, ModuleType::delay, ModuleType::reverb,
                                                             ModuleType::chorus, ModuleType::phaser, ModuleType::empty })));
        rows.push_back (stockRackRow());

        // This instance only supplies the program names. Each preset row captures its index by
        // value and later loads that program into a processor of its own.
        VelmoraFxAudioProcessor programs;
        for (int i = 0; i < VelmoraFxAudioProcessor::getNumFactoryPresets(); ++i)
            rows.push_back (processorRow ("Preset " + programs.getProgramName (i),
                                          [i] (VelmoraFxAudioProcessor& p) { p.setCurrentProgram (i); }, i));
        return rows;
    }

    bool isSelected (const Row& row, const Options& options)
    {
        if (options.only.isEmpty())
            return true;
        // One matching part is enough. For example, "--only preset" selects all the factory preset
        // rows, because their names start with "Preset ".
        return std::any_of (options.only.begin(), options.only.end(),
                            [&row] (const juce::String& part) { return row.name.containsIgnoreCase (part); });
    }

    // The test signal of every measurement: a sine with a little noise.
    void fillInput (juce::AudioBuffer<float>& buffer, juce::int64 firstSample, juce::Random& random)
    {
        // The sine advances 0.0131 radians per sample, about 100 Hz at 48 kHz, and firstSample
        // keeps its phase continuous from block to block. The noise spans -0.025 to 0.025 and
        // differs between channels, which draw from the same generator in turn.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, 0.3f * (float) std::sin (0.0131 * (double) (firstSample + i))
                                            + 0.05f * (random.nextFloat() - 0.5f));
    }

    double rms (const juce::AudioBuffer<float>& buffer)
    {
        // Averages the squares of the channel levels, not the levels themselves: 0.3 and 0.4 give
        // the root of (0.09 + 0.16) / 2, about 0.354.
        double sum = 0.0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            sum += juce::square ((double) buffer.getRMSLevel (c, 0, buffer.getNumSamples()));
        return std::sqrt (sum / buffer.getNumChannels());
    }

    // All runs share one process function, so its state carries over from run to run; only the
    // sine starts again at sample 0. At least one run is required, or there would be no median to
    // return.
    Measurement measure (const BlockFunction& process, int runs, double seconds)
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::Random random (1);
        // The defaults give 3 x 48000 / 512 = 281.25, rounded to 281 blocks. The lower limit of
        // one block keeps a very short duration measurable.
        const int blocksPerRun = juce::jmax (1, juce::roundToInt (seconds * sampleRate / blockSize));

        std::vector<double> factors;
        for (int run = 0; run < runs; ++run)
        {
            double busy = 0.0;
            for (int b = 0; b < blocksPerRun; ++b)
            {
                fillInput (buffer, (juce::int64) b * blockSize, random);
                // Thread CPU time leaves out periods when the thread is not scheduled, and also
                // any work done on other threads. The input is filled before the clock is read, so
                // its cost does not count.
                const double start = clockSeconds (CLOCK_THREAD_CPUTIME_ID);
                process (buffer);
                busy += clockSeconds (CLOCK_THREAD_CPUTIME_ID) - start;
            }
            // Uses the audio length really processed, not the requested one: 281 blocks are 2.997
            // s, so 0.03 s of CPU time gives a factor of about 99.9.
            factors.push_back (blocksPerRun * blockSize / sampleRate / busy);
        }
        std::sort (factors.begin(), factors.end());
        // Five runs pick index 2, the true median; an even count picks the upper of the two middle
        // values, so four runs also pick index 2.
        return { factors[factors.size() / 2], rms (buffer) };
    }

    void report (const juce::String& name, double factor, const Options& options)
    {
        if (options.tsv)
            std::printf ("%s\t%.4g\n", name.toRawUTF8(), factor);
        else
            std::printf ("%-28s %10.1f x real time\n", name.toRawUTF8(), factor);
        // Shows each row as soon as it is measured, even when the output goes to a pipe or file
        // and would otherwise be buffered.
        std::fflush (stdout);
    }

    // Index of the preset with the lowest factor in a short pass over all factory presets.
    int heaviestPresetByQuickPass (const std::vector<Row>& rows)
    {
        int heaviest = 0;
        // Starts at infinity so that the first finite factor takes the lead; on a tie the earlier
        // preset stays.
        double lowest = HUGE_VAL;
        for (const auto& row : rows)
            if (row.presetIndex >= 0)
                if (const double factor = measure (row.prepare(), 1, 0.5).factor; factor < lowest)
                {
                    lowest = factor;
                    heaviest = row.presetIndex;
                }
        return heaviest;
    }

    // Runs a preset for 20 s at 64-sample blocks and times each block in wall time. Once a second, between
    // blocks, the program switches to another factory preset or back to this one, and then the last slot's
    // type steps to the next module, so the timing includes what the processor does on such changes.
    void reportJitter (int preset, const Options& options)
    {
        constexpr int jitterBlockSize = 64;
        // 48000 / 64 = 750 blocks per second, so the run has 15000 blocks, each with a period of
        // 1.333 ms.
        constexpr int blocksPerSecond = (int) sampleRate / jitterBlockSize;
        constexpr int totalBlocks = 20 * blocksPerSecond;
        constexpr double blockPeriod = jitterBlockSize / sampleRate;
        const int numPresets = VelmoraFxAudioProcessor::getNumFactoryPresets();

        auto processor = preparedProcessor ([preset] (VelmoraFxAudioProcessor& p) { p.setCurrentProgram (preset); },
                                            jitterBlockSize);
        juce::AudioBuffer<float> buffer (numChannels, jitterBlockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);
        std::vector<double> blockSeconds;
        // Reserved in full so that the vector never reallocates in the middle of the run.
        blockSeconds.reserve (totalBlocks);

        for (int b = 0; b < totalBlocks; ++b)
        {
            // Block 0 is left out, so the changes fall at blocks 750, 1500 and on to 14250, 19 in
            // all.
            if (b > 0 && b % blocksPerSecond == 0)
            {
                const int change = b / blocksPerSecond - 1;
                // Even changes go to another preset, odd ones return. The offset runs from 1 to
                // numPresets - 1, so it never lands on the preset itself: with preset 2 of 10,
                // changes 0, 2 and 4 pick 3, 4 and 5. It needs at least two presets.
                const int other = (preset + 1 + (change / 2) % (numPresets - 1)) % numPresets;
                processor->setCurrentProgram (change % 2 == 0 ? other : preset);
                // Adding 1 keeps the type within 1 to count - 1, so the slot cycles through those
                // types and skips type 0.
                setSlotType (*processor, numSlots - 1, 1 + change % (ModuleType::count - 1));
            }
            fillInput (buffer, (juce::int64) b * jitterBlockSize, random);
            // Wall time, unlike the CPU time used for the rows, includes any wait for the
            // processor core, which a host would also feel as a late block.
            const double start = clockSeconds (CLOCK_MONOTONIC);
            processor->processBlock (buffer, midi);
            blockSeconds.push_back (clockSeconds (CLOCK_MONOTONIC) - start);
        }

        std::sort (blockSeconds.begin(), blockSeconds.end());
        const auto percentOfPeriod = [&] (double fraction)
        {
            // Nearest-rank percentile on the sorted times: 0.999 of 15000 is rank 14985, index
            // 14984, which leaves 15 slower blocks; 1.0 gives the last index. The fraction must be
            // above 0, or the unsigned subtraction would wrap.
            const auto index = (size_t) std::ceil (fraction * (double) blockSeconds.size()) - 1;
            return 100.0 * blockSeconds[index] / blockPeriod;
        };

        if (options.tsv)
        {
            std::printf ("Jitter p99.9 %%\t%.4g\nJitter worst %%\t%.4g\n", percentOfPeriod (0.999), percentOfPeriod (1.0));
            return;
        }
        const auto name = processor->getProgramName (preset);
        std::printf ("\nJitter: \"%s\", 48 kHz stereo, %d-sample blocks (%.3f ms), 20 s; every second, between blocks\n"
                     "and untimed, a program change and a module change. Wall time of one block as a percentage\n"
                     "of the block period:\n",
                     name.toRawUTF8(), jitterBlockSize, blockPeriod * 1000.0);
        std::printf ("  median %6.1f %%   p99.9 %6.1f %%   worst %6.1f %%\n", percentOfPeriod (0.5),
                     percentOfPeriod (0.999), percentOfPeriod (1.0));
    }

    void printUsage()
    {
        std::printf ("usage: KivoBench [--only SUBSTR[,SUBSTR...]]... [--runs N] [--seconds S] [--list] [--tsv] [--jitter]\n"
                     "  --only SUBSTR  run only rows whose name contains SUBSTR (any case); repeatable\n"
                     "  --runs N       runs per row, the median is reported (default 5)\n"
                     "  --seconds S    seconds of audio per run (default 3)\n"
                     "  --list         print the selected row names and exit\n"
                     "  --tsv          print name<TAB>factor per row, nothing else\n"
                     "  --help         print this text\n"
                     "  --jitter       run the jitter measurement (alone, unless --only names rows too);\n"
                     "                 it also runs after the rows when neither --only nor --tsv is given\n");
    }

    // An empty result makes main print the usage text. That covers unknown arguments, an option
    // whose value is missing at the end of the line, and --help, which has no branch of its own.
    std::optional<Options> parseOptions (int argc, char** argv)
    {
        Options options;
        for (int i = 1; i < argc; ++i)
        {
            const juce::String arg (argv[i]);
            const bool hasValue = i + 1 < argc;
            if (arg == "--only" && hasValue)
                options.only.addTokens (argv[++i], ",", {});
            else if (arg == "--runs" && hasValue)
                options.runs = juce::String (argv[++i]).getIntValue();
            else if (arg == "--seconds" && hasValue)
                options.seconds = juce::String (argv[++i]).getDoubleValue();
            else if (arg == "--list")
                options.list = true;
            else if (arg == "--tsv")
                options.tsv = true;
            else if (arg == "--jitter")
                options.jitter = true;
            else
                return std::nullopt;
        }
        options.only.removeEmptyStrings();
        // Text without a number reads as 0, so "--runs abc" is rejected here. The negated
        // comparison also rejects a NaN duration, which "seconds <= 0.0" would let through.
        if (options.runs < 1 || ! (options.seconds > 0.0))
            return std::nullopt;
        return options;
    }
}

int main (int argc, char** argv)
{
    const auto parsed = parseOptions (argc, argv);
    if (! parsed)
    {
        printUsage();
        // Asking for help alone is a success; every other way to get here is a usage error and
        // exits with 2.
        return argc == 2 && juce::String (argv[1]) == "--help" ? 0 : 2;
    }
    const Options& options = *parsed;
    // Must come before allRows(), which constructs a processor. Being declared earlier, it also
    // outlives the rows.
    juce::ScopedJuceInitialiser_GUI framework;

    const auto rows = allRows();
    if (options.list)
    {
        for (const auto& row : rows)
            if (isSelected (row, options))
                std::printf ("%s\n", row.name.toRawUTF8());
        return 0;
    }

    // "--jitter" alone skips the rows, while "--jitter --only Tape" runs the matching rows and
    // then the jitter test.
    const bool runRows = ! (options.jitter && options.only.isEmpty());
    // With no options both parts run; "--only" or "--tsv" without "--jitter" leaves just the rows.
    const bool runJitter = options.jitter || (options.only.isEmpty() && ! options.tsv);

    if (runRows && ! options.tsv)
        std::printf ("KIVO FX benchmark: 48 kHz stereo, %d-sample blocks, median of %d runs of %g s\n", blockSize,
                     options.runs, options.seconds);

    int status = 0, presetsMeasured = 0;
    const Row* heaviestPreset = nullptr;
    double heaviestFactor = HUGE_VAL;
    for (const auto& row : rows)
    {
        if (! runRows || ! isSelected (row, options))
            continue;
        // The prepared function is a temporary that lasts until measure returns, so each row's
        // processor is gone before the next one is built.
        const auto result = measure (row.prepare(), options.runs, options.seconds);
        report (row.name, result.factor, options);
        // Silence or a non-finite level means the timing says little about real processing. The
        // exit status becomes 1, but the remaining rows still run.
        if (! std::isfinite (result.outputRms) || result.outputRms <= 0.0)
        {
            std::fprintf (stderr, "%s: output RMS %g, expected finite and nonzero\n", row.name.toRawUTF8(),
                          result.outputRms);
            status = 1;
        }
        if (row.presetIndex >= 0)
        {
            ++presetsMeasured;
            if (result.factor < heaviestFactor)
            {
                heaviestFactor = result.factor;
                // The pointer stays valid because rows is const and is not resized after it is
                // built.
                heaviestPreset = &row;
            }
        }
    }

    if (heaviestPreset != nullptr && ! options.tsv)
        std::printf ("Heaviest preset: %s, %.1f x real time\n",
                     heaviestPreset->name.fromFirstOccurrenceOf ("Preset ", false, false).toRawUTF8(), heaviestFactor);

    // The full measurements decide the preset only if every factory preset was among the rows run;
    // otherwise a quick pass tries them all, whatever "--only" selected.
    if (runJitter)
        reportJitter (presetsMeasured == VelmoraFxAudioProcessor::getNumFactoryPresets() ? heaviestPreset->presetIndex
                                                                                         : heaviestPresetByQuickPass (rows),
                      options);
    return status;
}
