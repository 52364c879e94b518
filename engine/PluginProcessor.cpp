/*
 * Connects the host to the effect chain: it hands over parameters and transport position, runs the
 * audio, and loads or saves programs. Each block is cut into pieces that fit the prepared buffers,
 * and every piece takes fresh parameter values before the chain or the bypass fade runs. Program
 * changes never touch the chain directly; they set parameters, whose values the audio code picks
 * up through cached atomic pointers. prepareToPlay has to size the buffers before any audio is
 * processed. Level peaks and the lowest limiter gain are held in atomics until a reader swaps them
 * out.
 */
#include "engine/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/HostTempo.h"
#include "engine/StateXml.h"

#include <functional>

namespace
{
    float magnitude (const juce::AudioBuffer<float>& buffer)
    {
        return buffer.getMagnitude (0, buffer.getNumSamples());
    }

    // Lock-free hold of the most extreme value since the reader last swapped in its neutral value:
    // the stored value is replaced only while the new one is further out.
    template <typename FurtherOut>
    void holdExtreme (std::atomic<float>& held, float value, FurtherOut isFurtherOut)
    {
        // A relaxed load is enough because the exchange checks the value again. When another
        // thread gets in first, the failed exchange refreshes current, and the loop ends once the
        // held value is at least as extreme. A NaN compares false and is never stored.
        auto current = held.load (std::memory_order_relaxed);
        while (isFurtherOut (value, current) && ! held.compare_exchange_weak (current, value))
        {
        }
    }

    void holdMaximum (std::atomic<float>& held, float value) { holdExtreme (held, value, std::greater<float>()); }
    void holdMinimum (std::atomic<float>& held, float value) { holdExtreme (held, value, std::less<float>()); }
}

VelmoraFxAudioProcessor::VelmoraFxAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMS", createParameterLayout()),
      programs (ProgramList::getDefaultPresetsFolder()),
      programsKnownToHost (programs.getNumPrograms())
{
    // The pointers are needed before audio runs, and the first program then gives the parameters
    // their starting values.
    cacheParameterPointers();
    setCurrentProgram (0);
}

VelmoraFxAudioProcessor::~VelmoraFxAudioProcessor() = default;

// Looks the parameters up by name once, so that the audio thread does only atomic loads and no
// string work. The atomics belong to apvts and stay in place when its state is replaced.
void VelmoraFxAudioProcessor::cacheParameterPointers()
{
    for (int i = 0; i < numSlots; ++i)
    {
        auto& p = slotParameterPointers[i];
        p.type = apvts.getRawParameterValue (typeParamId (i));
        p.amount = apvts.getRawParameterValue (amountParamId (i));
        p.p1 = apvts.getRawParameterValue (p1ParamId (i));
        p.p2 = apvts.getRawParameterValue (p2ParamId (i));
        p.style = apvts.getRawParameterValue (styleParamId (i));
        p.mute = apvts.getRawParameterValue (muteParamId (i));
    }
    outputTrimValue = apvts.getRawParameterValue (outputTrimParamId);
    chainMixValue = apvts.getRawParameterValue (chainMixParamId);
    cutLowValue = apvts.getRawParameterValue (cutLowParamId);
    cutHighValue = apvts.getRawParameterValue (cutHighParamId);
    bypassValue = apvts.getRawParameterValue (bypassParamId);
}

void VelmoraFxAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const int outputs = getTotalNumOutputChannels();
    preparedSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);

    // The chain comes first because its limiter works out the look-ahead that is reported as
    // latency: 3 ms, or 132 samples at 44.1 kHz.
    chain.prepare (sampleRate, preparedBlockSize, outputs);
    setLatencySamples (chain.limiter.lookaheadSamples);

    // The bypass fade lasts 15 ms, 661 samples at 44.1 kHz. Setting current and target together
    // starts playback already settled, without a fade.
    bypassGain.reset ((int) std::floor (sampleRate * 0.015));
    bypassGain.setCurrentAndTargetValue (isBypassOn() ? 0.0f : 1.0f);

    if (bypassDryBuffer.getNumChannels() != outputs || bypassDryBuffer.getNumSamples() != preparedBlockSize)
        bypassDryBuffer.setSize (outputs, preparedBlockSize);
}

bool VelmoraFxAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only mono to mono and stereo to stereo are accepted, so a disabled input is refused as well.
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

VelmoraFxAudioProcessor::HostPosition VelmoraFxAudioProcessor::readHostPosition() const
{
    // Whatever the host does not report keeps the default of HostPosition. The framework allows
    // the play head to be queried only during processBlock.
    HostPosition position;
    if (auto* host = getPlayHead())
    {
        if (const auto info = host->getPosition())
        {
            if (const auto bpm = info->getBpm())
                position.bpm = *bpm;
            if (const auto ppq = info->getPpqPosition())
                position.ppq = *ppq;
            position.isPlaying = info->getIsPlaying();
        }
    }
    return position;
}

void VelmoraFxAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    announceRestoredValues();
    const int numSamples = buffer.getNumSamples();

    // Output channels without a matching input may hold leftover data from the host.
    for (int c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        buffer.clear (c, 0, numSamples);

    // With no prepared size there are no buffers to work in, so the input passes through
    // unchanged.
    if (preparedBlockSize <= 0)
        return;

    const HostPosition position = readHostPosition();
    // Measured here because processing overwrites the buffer in place.
    holdMaximum (inputPeak, magnitude (buffer));

    // A block longer than the prepared maximum runs as consecutive chunks, each no longer than the
    // buffers sized in prepareToPlay; the host position advances with each chunk at the tempo the
    // modules run at.
    if (numSamples <= preparedBlockSize)
    {
        processChunk (buffer, position);
    }
    else
    {
        // Quarter notes per sample: 120 bpm at 48 kHz gives 120 / (60 * 48000) = 1 / 24000, so a
        // chunk starting at sample 12000 lies 0.5 quarters later. A stopped transport keeps one
        // position for the whole block.
        const double quartersPerSample =
            position.isPlaying ? hosttempo::effectiveBpm (position.bpm) / (60.0 * preparedSampleRate) : 0.0;
        dsp::forEachChunk (numSamples, [&] (int start, int length)
        {
            // This buffer refers to the host's memory from start onwards, so the chunk is
            // processed in place and nothing needs copying back.
            juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            HostPosition chunkPosition = position;
            chunkPosition.ppq += start * quartersPerSample;
            processChunk (chunk, chunkPosition);
        }, preparedBlockSize);
    }

    holdMaximum (outputPeak, magnitude (buffer));
}

void VelmoraFxAudioProcessor::processChunk (juce::AudioBuffer<float>& chunk, const HostPosition& position)
{
    for (auto& slot : chain.slots)
    {
        slot.bpm = position.bpm;
        slot.ppq = position.ppq;
        slot.isPlaying = position.isPlaying;
    }

    // Must run before the chain, which works from the targets and slot settings written here.
    // Reading per chunk lets a parameter change take effect within a long block.
    updateFromParameters();

    const int channels = juce::jmin (getTotalNumOutputChannels(), chunk.getNumChannels());
    bypassGain.setTargetValue (isBypassOn() ? 0.0f : 1.0f);

    // While fading, both signals are needed. Settled at 1, only the chain runs; settled at 0, it
    // is skipped and the chunk leaves as it came in.
    if (bypassGain.isSmoothing())
    {
        crossfadeBypass (chunk, channels);
        holdMinimum (limiterGain, chain.limiter.gain);
    }
    else if (bypassGain.getTargetValue() > 0.5f)
    {
        chain.process (chunk);
        holdMinimum (limiterGain, chain.limiter.gain);
    }
    // Once the bypass has settled the limiter stands still and adds no reduction to the held gain.
}

void VelmoraFxAudioProcessor::crossfadeBypass (juce::AudioBuffer<float>& buffer, int channels)
{
    // The input is saved before the chain overwrites it. The copy fits because a chunk is never
    // longer than the prepared block size.
    const int numSamples = buffer.getNumSamples();
    for (int c = 0; c < channels; ++c)
        bypassDryBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);

    chain.process (buffer);

    // The fade's gains are written out a stretch at a time, then each channel fades in its own loop.
    float gains[dsp::chunkSize];
    // The smoother advances once per sample, not once per channel, so the channels share one fade
    // and it keeps its length. A gain of 1 is fully processed and 0 fully dry: processed 0.8, dry
    // 0.2 and gain 0.25 give 0.6 * 0.25 + 0.2 = 0.35.
    dsp::forEachChunk (numSamples, [&] (int start, int n)
    {
        for (int s = 0; s < n; ++s)
            gains[s] = bypassGain.getNextValue();
        for (int c = 0; c < channels; ++c)
        {
            const float* d = bypassDryBuffer.getReadPointer (c, start);
            float* w = buffer.getWritePointer (c, start);
            for (int s = 0; s < n; ++s)
                w[s] = (w[s] - d[s]) * gains[s] + d[s];
        }
    });
}

void VelmoraFxAudioProcessor::updateFromParameters()
{
    for (int i = 0; i < numSlots; ++i)
    {
        auto& slot = chain.slots[i];
        const auto& p = slotParameterPointers[i];

        const int t = (int) p.type->load();
        // A newly selected module is reset so that nothing left from its last use is heard, and
        // the slot's automatic gain restarts at unity. An unchanged type must skip this, or the
        // module would lose its state on every chunk.
        if (t != slot.type)
        {
            slot.type = t;
            slot.autoGain = slot.autoGainPrev = 1.0f;
            if (auto* selected = slot.module (t))
                selected->reset();
        }
        slot.amount = p.amount->load();
        slot.p1 = p.p1->load();
        slot.p2 = p.p2->load();
        slot.style = (int) p.style->load();
        slot.mute = p.mute->load() > 0.5f;
    }

    const float trimDb = outputTrimValue->load();
    // Decibels become a linear factor: +6 dB gives about 1.995 and -6 dB about 0.501. Only targets
    // are set; the smoothers make the move.
    chain.outputGain.setTargetValue (trimDb > -100.0f ? std::pow (10.0f, trimDb / 20.0f) : 0.0f);
    chain.mix.setTargetValue (juce::jlimit (0.0f, 1.0f, chainMixValue->load()));

    const float lo = cutLowValue->load();
    const float hi = cutHighValue->load();
    // Each cut is off within 0.001 of its open end. The frequency rises exponentially from 20 Hz
    // to 20 kHz, so a control at 0.5 gives 20 * 31.6, about 632 Hz.
    chain.lowCutOn = lo > 0.001f;
    chain.highCutOn = hi < 0.999f;
    chain.lowCutTargetHz = 20.0f * std::pow (1000.0f, juce::jlimit (0.0f, 1.0f, lo));
    chain.highCutTargetHz = 20.0f * std::pow (1000.0f, juce::jlimit (0.0f, 1.0f, hi));
}

//==============================================================================
void VelmoraFxAudioProcessor::setCurrentProgram (int index)
{
    // The host's own request is not announced back to it; chooseProgram is the variant that does
    // so. An index that matches no program changes nothing.
    loadProgram (index);
}

void VelmoraFxAudioProcessor::chooseProgram (int index)
{
    if (loadProgram (index))
        announceCurrentProgram();
}

bool VelmoraFxAudioProcessor::loadProgram (int index)
{
    // Factory presets are looked up first, and user files only for an index that none of them has.
    if (const auto* preset = ProgramList::findFactoryPreset (index))
    {
        programs.currentProgram = index;
        loadFactoryPreset (*preset);
    }
    else if (const auto* file = programs.findUserPresetFile (index))
    {
        loadUserPresetFile (*file);
        programs.currentProgram = index;
    }
    else
    {
        return false;
    }

    currentProgramChanged();
    return true;
}

void VelmoraFxAudioProcessor::currentProgramChanged()
{
    // The count changes immediately, whereas the broadcaster delivers its message later on the
    // message thread. State restores come through here too.
    ++programChangeCount;
    programChangeBroadcaster.sendChangeMessage();
}

void VelmoraFxAudioProcessor::announceCurrentProgram()
{
    // The VST3 client fixes the host's program parameter at the number of programs there were when the
    // plug-in was created. It would hold a later index to that parameter's last step and so load the
    // program there: a preset saved since then reaches the host's list only when it loads the plug-in
    // again, and is not announced before.
    if (programs.currentProgram < programsKnownToHost)
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

void VelmoraFxAudioProcessor::loadFactoryPreset (const FactoryPreset& preset)
{
    // Every parameter back to its default first, so slots the preset does not name end up Empty.
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    // Preset values are normalised and held to 0 to 1; an identifier without a parameter is
    // skipped.
    for (const auto& [id, value] : presetToParameterValues (preset))
        if (auto* parameter = apvts.getParameter (id))
            parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));

    // Puts stepped parameters exactly on a step: a style value of 0.3 reads as index 1 and becomes
    // 0.25.
    matchParametersToState();
}

// Unlike a factory preset, a file that names only some parameters leaves the others at their
// current values. A file that cannot be parsed changes none.
bool VelmoraFxAudioProcessor::loadUserPresetFile (const juce::File& file)
{
    if (auto xml = statexml::parseFile (file))
        return replaceParameterTree (*xml);
    return false;
}

ProgramList::SaveResult VelmoraFxAudioProcessor::saveUserPreset (const juce::String& name)
{
    const auto xml = apvts.copyState().createXml();
    if (xml == nullptr)
        return { ProgramList::SaveResult::folderUnwritable };

    const auto result = programs.saveUserPreset (name, *xml);
    if (result)
        announceCurrentProgram();

    return result;
}

bool VelmoraFxAudioProcessor::deleteUserPreset (int programIndex)
{
    if (! programs.deleteUserPreset (programIndex))
        return false;

    // Program 0 is loaded whichever preset was deleted, so the current parameter values are
    // replaced even when another program was active. A failed deletion leaves them alone.
    chooseProgram (0);
    return true;
}

//==============================================================================
juce::AudioProcessorEditor* VelmoraFxAudioProcessor::createEditor()
{
    // The framework takes ownership of the editor and deletes it.
    return new VelmoraFxAudioProcessorEditor (*this);
}

// Entry point the framework's plug-in wrappers call to create an instance, which the caller then
// owns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmoraFxAudioProcessor();
}
