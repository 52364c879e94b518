#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>
#include <limits>

// The smoothed value every smoother in the system uses.
namespace smoothing
{
    // True when a and b differ by at most the smallest normal value, or by at most one epsilon of the
    // larger magnitude. Non-finite values are equal only when they are identical.
    template <typename FloatType>
    bool approximatelyEqual (FloatType a, FloatType b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;

        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<FloatType>::min()
               || difference <= std::numeric_limits<FloatType>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

    // The framework's smoothed value, except that a new target approximately equal to the present target
    // is ignored: a control that moves by a rounding step leaves a ramp in progress running instead of
    // restarting it over the full ramp length.
    template <typename SmoothingType, typename FloatType = float>
    class SmoothedValue : public juce::SmoothedValue<FloatType, SmoothingType>
    {
    public:
        using juce::SmoothedValue<FloatType, SmoothingType>::SmoothedValue;

        void setTargetValue (FloatType newValue) noexcept
        {
            if (! approximatelyEqual (newValue, this->getTargetValue()))
                juce::SmoothedValue<FloatType, SmoothingType>::setTargetValue (newValue);
        }
    };

    using Linear = SmoothedValue<juce::ValueSmoothingTypes::Linear>;
    using Multiplicative = SmoothedValue<juce::ValueSmoothingTypes::Multiplicative>;
}
