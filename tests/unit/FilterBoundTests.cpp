#include <gtest/gtest.h>
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Filters.h"
#include "effects/dsp/Delays.h"
#include "effects/dsp/Generators.h"

// The filters whose corner is held at 0.45 of the rate, each at the lowest rate and the highest corner it
// meets: without the bound the filter fails there, with it the filter works.
namespace
{
    enum class Form { stateVariable, tangent };

    struct BoundedFilter
    {
        const char* place;
        Form form;
        float highestCornerHz;
        double sampleRate;
    };

    const BoundedFilter boundedFilters[] = {
        { "Tape tone low-pass", Form::stateVariable, 11000.0f, 8000.0 },
        { "Delay loop low-pass", Form::stateVariable, 6400.0f, 8000.0 },
        { "Spring post low-pass", Form::stateVariable, 6500.0f, 8000.0 },
        { "Exciter output low-pass", Form::stateVariable, 18000.0f, 8000.0 },
        { "Exciter high-passes", Form::stateVariable, 9000.0f, 16000.0 },
        { "EQ voicing filters", Form::stateVariable, 18000.0f, 22050.0 },
        { "Master high cut", Form::stateVariable, 20000.0f, 32000.0 },
        { "Filter module corner", Form::tangent, 18000.0f, 32000.0 },
        { "Phaser sweep", Form::tangent, 2299.99f, 4000.0 },
    };

    // Corners from a tenth of the highest up to the highest.
    std::vector<float> cornersUpTo (float highest)
    {
        std::vector<float> corners;
        for (int i = 1; i <= 40; ++i)
            corners.push_back (highest * (float) i / 40.0f);
        return corners;
    }

    // A state-variable low-pass and high-pass at the corner: finite over a second of noise, and the
    // corner below the Nyquist frequency (above it the response folds to another corner).
    bool stateVariableWorks (float cornerHz, double sampleRate)
    {
        if (cornerHz >= 0.5f * (float) sampleRate)
            return false;
        for (auto type : { juce::dsp::StateVariableTPTFilterType::lowpass, juce::dsp::StateVariableTPTFilterType::highpass })
        {
            juce::dsp::StateVariableTPTFilter<float> filter;
            filter.prepare ({ sampleRate, 512, 1 });
            filter.setType (type);
            filter.setCutoffFrequency (cornerHz);
            juce::Random noise (3);
            for (int i = 0; i < (int) sampleRate; ++i)
                if (! std::isfinite (filter.processSample (0, noise.nextFloat() - 0.5f)))
                    return false;
        }
        return true;
    }

    // The pre-warped gain tan(pi f / fs) of the modules' own filters: positive and finite, not wrapped.
    bool tangentWorks (float cornerHz, double sampleRate)
    {
        const float g = std::tan (juce::MathConstants<float>::pi * cornerHz / (float) sampleRate);
        return cornerHz < 0.5f * (float) sampleRate && std::isfinite (g) && g > 0.0f;
    }

    bool works (Form form, float cornerHz, double sampleRate)
    {
        return form == Form::stateVariable ? stateVariableWorks (cornerHz, sampleRate) : tangentWorks (cornerHz, sampleRate);
    }
}

TEST (FilterBounds, EachKeptBoundPreventsAFailureAndTheBoundedFilterWorks)
{
    for (const auto& f : boundedFilters)
    {
        bool failsUnbounded = false;
        for (float corner : cornersUpTo (f.highestCornerHz))
        {
            failsUnbounded = failsUnbounded || ! works (f.form, corner, f.sampleRate);
            EXPECT_TRUE (works (f.form, dsp::limitCutoff (corner, f.sampleRate), f.sampleRate)) << f.place << " at " << corner;
        }
        EXPECT_TRUE (failsUnbounded) << f.place << " needs no bound at " << f.sampleRate << " Hz";
    }
}
