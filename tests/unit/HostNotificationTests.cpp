// What the processor tells a host through the listener interface the framework's plug-in clients use:
// each change of the current program made in the plug-in, and once after a state restore every
// parameter's value again.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "PresetFixture.h"
#include "editor/Toolbar.h"

#include <array>

using namespace testsupport;

namespace
{
    // Records without allocating, so it may listen on the audio thread's path too.
    struct RecordingListener : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (juce::isPositiveAndBelow (changes, (int) values.size()))
                values[(size_t) changes] = { index, value };
            ++changes;
        }

        void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
        {
            if (details.programChanged)
                announcedPrograms.add (processor->getCurrentProgram());
        }

        std::array<std::pair<int, float>, 64> values {};
        int changes = 0;
        juce::Array<int> announcedPrograms;
    };

    class HostNotifications : public PresetFolderTest
    {
    protected:
        void SetUp() override
        {
            PresetFolderTest::SetUp();
            writePreset ("keep.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMS/>\r\n");
            processor = std::make_unique<VelmoraFxAudioProcessor>();
            processor->addListener (&listener);
        }

        void TearDown() override
        {
            processor->removeListener (&listener);
            processor.reset();
            PresetFolderTest::TearDown();
        }

        RecordingListener listener;
        std::unique_ptr<VelmoraFxAudioProcessor> processor;
    };
}

TEST_F (HostNotifications, EveryChangeOfTheCurrentProgramMadeInThePlugInIsAnnouncedOnce)
{
    auto& p = *processor;
    ASSERT_EQ (p.getNumPrograms(), 32);
    VelmoraLookAndFeel lookAndFeel;
    Toolbar bar (lookAndFeel, p);

    bar.selectPreset (29);                          // a factory program from the menu
    bar.stepPreset (+1);                            // "›"
    bar.stepPreset (+1);                            // the user preset
    ASSERT_TRUE (p.saveUserPreset ("keep"));        // replacing the current one's file
    p.chooseProgram (-1);                           // refused: no change, nothing said
    p.chooseProgram (32);                           // past the list: the same
    ASSERT_TRUE (p.deleteUserPreset (31));          // back on "Floating"
    EXPECT_EQ (listener.announcedPrograms, juce::Array<int> ({ 29, 30, 31, 31, 0 }));

    // A program the host sets is the host's own news: announcing it would only echo it back.
    p.setCurrentProgram (7);
    EXPECT_EQ (p.getCurrentProgram(), 7);
    EXPECT_EQ (listener.announcedPrograms.size(), 5);
}

TEST_F (HostNotifications, AProgramPastTheListTheHostWasGivenIsNotAnnounced)
{
    // The host counted 32 programs when the plug-in was made; "Zed" becomes the 33rd. Announcing it
    // would have the VST3 client load the host's last program in its place.
    auto& p = *processor;
    p.chooseProgram (3);
    ASSERT_TRUE (p.saveUserPreset ("Zed"));
    EXPECT_EQ (p.getCurrentProgram(), 32);
    EXPECT_EQ (listener.announcedPrograms, juce::Array<int> ({ 3 }));

    // Deleting the first user preset moves "Zed" to 31, within the host's list again.
    p.chooseProgram (31);
    ASSERT_TRUE (p.deleteUserPreset (31));
    p.chooseProgram (31);
    EXPECT_EQ (p.getProgramName (31), "Zed");
    EXPECT_EQ (listener.announcedPrograms, juce::Array<int> ({ 3, 31, 0, 31 }));
}

TEST_F (HostNotifications, ARestoreIsAnnouncedOnceAtTheStartOfTheNextBlockWithoutAllocating)
{
    auto& p = *processor;
    prepareProcessor (p, 48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();

    setUnusualValues (p);
    const auto state = stateOf (p);
    p.setCurrentProgram (26);
    const auto own = p.getParameters();

    listener.changes = 0;
    p.setStateInformation (state.getData(), (int) state.getSize());
    listener.changes = 0;

    {
        AllocationCounter counter;
        processBlock (p, buffer);
        EXPECT_EQ (counter.count(), 0u);
    }

    ASSERT_EQ (listener.changes, own.size());
    for (int i = 0; i < own.size(); ++i)
    {
        EXPECT_EQ (listener.values[(size_t) i].first, own[i]->getParameterIndex());
        EXPECT_EQ (listener.values[(size_t) i].second, own[i]->getValue()) << i;
    }

    // Once only; a refused block is no restore and announces nothing.
    listener.changes = 0;
    processBlock (p, buffer);
    const char garbage[] = "not a state";
    p.setStateInformation (garbage, (int) sizeof (garbage));
    processBlock (p, buffer);
    EXPECT_EQ (listener.changes, 0);
}
