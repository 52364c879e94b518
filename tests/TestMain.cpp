#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

// Every test process works in a home folder of its own, so no test ever touches the user's presets
// or settings. The framework's GUI support is started once for the whole process; no display is needed.
int main (int argc, char** argv)
{
    std::string home = "/tmp/kivo-test-home-XXXXXX";
    if (mkdtemp (home.data()) != nullptr)
        setenv ("HOME", home.c_str(), 1);

    juce::ScopedJuceInitialiser_GUI framework;
    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    juce::File (home).deleteRecursively();
    return result;
}
