// The editor's cost on the message thread: the processor runs six different modules on an audio thread
// at real-time pace with a swelling test tone (so every icon animates and the meters move) while its editor
// is open in a desktop window; the message thread's CPU time over wall time is printed as a percentage of
// one core, beside the audio thread's and the whole process's. Needs a display (run under xvfb-run -a).
// Built twice: KivoEditorLoad runs the processor and its editor in this program, as the standalone does;
// KivoEditorLoadVst3 loads the built VST3 bundle (or the one given) through the framework's VST3 hosting
// and opens the plug-in's editor in the host's window, as a host does.
// Usage: KivoEditorLoad [seconds]
//        KivoEditorLoadVst3 [seconds [bundle]]
#if KIVO_HOSTED_VST3
 #include <juce_audio_processors/juce_audio_processors.h>
#else
 #include "engine/PluginProcessor.h"
#endif
#include "tests/WindowManagerAtoms.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <thread>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int settleMs = 1000;
    constexpr int defaultSeconds = 10;

    double cpuSeconds (clockid_t clock)
    {
        timespec t {};
        clock_gettime (clock, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    double threadSeconds()  { return cpuSeconds (CLOCK_THREAD_CPUTIME_ID); }
    double processSeconds() { return cpuSeconds (CLOCK_PROCESS_CPUTIME_ID); }

    // Six different modules, so that six different icons animate; the parameters are found by the names a
    // host shows and set from their choice texts, so both forms of the program set them alike.
    juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
    {
        for (auto* parameter : processor.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }

    juce::String setUpRack (juce::AudioProcessor& processor)
    {
        const juce::StringArray types { "Drive", "Tape", "Delay", "Reverb", "Chorus", "Phaser" };
        juce::StringArray shown;

        for (int s = 0; s < types.size(); ++s)
        {
            const auto slot = "Slot " + juce::String (s + 1);
            auto* type = findParameter (processor, slot + " Type");
            auto* amount = findParameter (processor, slot + " Amount");
            if (type == nullptr || amount == nullptr)
                return "no slot parameters";

            type->setValueNotifyingHost (type->getValueForText (types[s]));
            amount->setValueNotifyingHost (0.6f);
            shown.add (type->getCurrentValueAsText());
        }

        return shown.joinIntoString (", ");
    }

    // Calls processBlock once per block's worth of wall time with a 220 Hz tone swelling at 0.5 Hz.
    class AudioThread
    {
    public:
        explicit AudioThread (juce::AudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

        ~AudioThread()
        {
            stop = true;
            thread.join();
        }

        double cpuSecondsUsed() const { return cpuUsed.load(); }

    private:
        void run()
        {
            pthread_setname_np (pthread_self(), "KIVO audio");   // tells the threads apart in ps and perf
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto blockTime = std::chrono::duration<double> (blockSize / sampleRate);
            auto next = std::chrono::steady_clock::now();
            long long sample = 0;

            while (! stop)
            {
                for (int i = 0; i < blockSize; ++i, ++sample)
                {
                    const double t = (double) sample / sampleRate;
                    const auto swell = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * 0.5 * t));
                    const auto tone = (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * t);
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, 0.8f * swell * tone);
                }

                processor.processBlock (buffer, midi);
                cpuUsed = threadSeconds();

                next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
                std::this_thread::sleep_until (next);
            }
        }

        juce::AudioProcessor& processor;
        std::atomic<bool> stop { false };
        std::atomic<double> cpuUsed { 0.0 };
        std::thread thread;
    };

    // CPU times so far, read on the message thread.
    struct Reading
    {
        static Reading take (const AudioThread& audio)
        {
            return { juce::Time::getMillisecondCounterHiRes() * 0.001, threadSeconds(), audio.cpuSecondsUsed(),
                     processSeconds() };
        }

        double wall = 0.0, message = 0.0, audio = 0.0, process = 0.0;
    };

    void report (const char* what, double cpu, double wall)
    {
        std::printf ("%-16s %6.2f %% of one core (%.3f s CPU in %.3f s)\n", what, 100.0 * cpu / wall, cpu, wall);
    }

#if KIVO_HOSTED_VST3
    const char* form = "the VST3 in the framework's VST3 hosting";

    std::unique_ptr<juce::AudioProcessor> makeProcessor (int argc, char** argv)
    {
        const juce::File bundle (argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])
                                          : juce::File (KIVO_VST3_PATH));
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());
        if (types.isEmpty())
        {
            std::fprintf (stderr, "no VST3 plug-in in %s\n", bundle.getFullPathName().toRawUTF8());
            return {};
        }

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        if (instance == nullptr)
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return instance;
    }
#else
    const char* form = "the processor and its editor in one program, as the standalone runs them";

    std::unique_ptr<juce::AudioProcessor> makeProcessor (int, char**)
    {
        return std::make_unique<VelmoraFxAudioProcessor>();
    }
#endif
}

int main (int argc, char** argv)
{
    const int seconds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : defaultSeconds;
    if (! defineWindowManagerAtoms())
    {
        std::fprintf (stderr, "no display: run under xvfb-run -a\n");
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI framework;

    auto processor = makeProcessor (argc, argv);
    if (processor == nullptr)
        return 1;

    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    const auto rack = setUpRack (*processor);

    auto audio = std::make_unique<AudioThread> (*processor);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->centreWithSize (editor->getWidth(), editor->getHeight());
    editor->setVisible (true);

    // The framework's own dispatch loop, as an application runs it; the readings are taken by callbacks
    // on the message thread, after the window has settled and again at the end.
    Reading start, end;
    auto* messageManager = juce::MessageManager::getInstance();
    juce::Timer::callAfterDelay (settleMs, [&]
    {
        start = Reading::take (*audio);
        juce::Timer::callAfterDelay (seconds * 1000, [&]
        {
            end = Reading::take (*audio);
            messageManager->stopDispatchLoop();
        });
    });
    messageManager->runDispatchLoop();

    std::printf ("KIVO FX editor load: %s; editor %d x %d; %s at 48 kHz, %d-sample blocks\n", form,
                 editor->getWidth(), editor->getHeight(), rack.toRawUTF8(), blockSize);
    const double wall = end.wall - start.wall;
    report ("message thread", end.message - start.message, wall);
    report ("audio thread", end.audio - start.audio, wall);
    report ("process total", end.process - start.process, wall);

    audio.reset();
    editor.reset();
    processor->releaseResources();
    return 0;
}
