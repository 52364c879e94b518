// The editor's cost on the message thread: the processor runs six different modules on an audio thread
// at real-time pace with a swelling test tone (so every icon animates and the meters move) while its editor
// is open in a desktop window; the message thread's CPU time over wall time is printed as a percentage of
// one core, beside the audio thread's and the whole process's. Needs a display (run under xvfb-run -a).
// Usage: KivoEditorLoad [seconds]
#include "engine/PluginProcessor.h"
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

    // Six different modules, so that six different icons animate.
    void setUpRack (VelmoraFxAudioProcessor& processor)
    {
        const int types[numSlots] = { ModuleType::drive, ModuleType::tape, ModuleType::delay,
                                      ModuleType::reverb, ModuleType::chorus, ModuleType::phaser };
        for (int s = 0; s < numSlots; ++s)
        {
            processor.apvts.getParameter (typeParamId (s))->setValueNotifyingHost ((float) types[s] / 16.0f);
            processor.apvts.getParameter (amountParamId (s))->setValueNotifyingHost (0.6f);
        }
    }

    // Calls processBlock once per block's worth of wall time with a 220 Hz tone swelling at 0.5 Hz.
    class AudioThread
    {
    public:
        explicit AudioThread (VelmoraFxAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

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

        VelmoraFxAudioProcessor& processor;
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

    VelmoraFxAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    setUpRack (processor);

    auto audio = std::make_unique<AudioThread> (processor);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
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

    const bool generic = dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()) != nullptr;
    std::printf ("KIVO FX editor load: %s editor, %d x %d, six modules at 48 kHz, %d-sample blocks\n",
                 generic ? "the framework's generic" : "the plug-in's", editor->getWidth(), editor->getHeight(), blockSize);
    const double wall = end.wall - start.wall;
    report ("message thread", end.message - start.message, wall);
    report ("audio thread", end.audio - start.audio, wall);
    report ("process total", end.process - start.process, wall);

    audio.reset();
    editor.reset();
    processor.releaseResources();
    return 0;
}
