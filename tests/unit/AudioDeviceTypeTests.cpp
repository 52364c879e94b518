// The audio device layer the standalone program opens: the same framework code, linked from the
// system library.
#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

TEST (AudioDevices, OffersAlsaAndJack)
{
    // Creating the types scans every one of them, JACK included, whether or not a JACK server runs.
    juce::AudioDeviceManager manager;
    juce::StringArray typeNames;
    for (auto* type : manager.getAvailableDeviceTypes())
        typeNames.add (type->getTypeName());

    EXPECT_TRUE (typeNames.contains ("ALSA")) << typeNames.joinIntoString (", ");
    EXPECT_TRUE (typeNames.contains ("JACK")) << typeNames.joinIntoString (", ");
}
