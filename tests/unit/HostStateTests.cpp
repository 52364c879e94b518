// Host state: the "VC2!" envelope around the PARAMS tree, and every way a block is refused or
// only partly applied.
#include <gtest/gtest.h>
#include "PresetFixture.h"
#include <algorithm>
#include <functional>

using namespace testsupport;

namespace
{
    // The prolog matches the one the processor writes, and the whole text stays on one line as in
    // a saved state. Children go in as raw markup, so a case can pass entities or deep nesting
    // straight through, and the root name can be swapped to test how other roots are treated.
    juce::String paramsText (const juce::String& children, const juce::String& root = "PARAMS")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + ">" + children + "</" + root + ">";
    }

    // The value is not escaped, which is what lets cases hand over "&a;" or "&#0;" as live XML
    // references.
    juce::String param (const juce::String& id, const juce::String& value)
    {
        return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
    }

    // Skips the four magic bytes and the four length bytes, then leaves out the trailing zero as
    // well: a block of 109 bytes gives 100 bytes of text. The block must hold at least nine bytes.
    juce::String savedText (VelmoraFxAudioProcessor& p)
    {
        const auto block = stateOf (p);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    // Any normalised value on every parameter, switches and choices between their steps too, as a
    // host's automation or generic controls may send them.
    void setRandomNormalisedValues (VelmoraFxAudioProcessor& p, juce::Random& random)
    {
        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
    }

    // Keeps the order of getParameters(), as savedAsNormalised does, so the two lists can be
    // compared index by index.
    std::vector<float> normalisedValues (VelmoraFxAudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // The value the saved state holds for each parameter, in the normalised form a host reads.
    std::vector<float> savedAsNormalised (VelmoraFxAudioProcessor& p)
    {
        const auto xml = juce::parseXML (savedText (p));
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            // Parameters are matched by id rather than by position, so the order of the saved
            // children does not matter.
            auto* child = xml != nullptr && ranged != nullptr ? xml->getChildByAttribute ("id", ranged->paramID) : nullptr;
            // A parameter missing from the saved text gives -1, which lies outside 0..1 and so can
            // never equal a real normalised value.
            values.push_back (child != nullptr ? ranged->convertTo0to1 ((float) child->getDoubleAttribute ("value")) : -1.0f);
        }
        return values;
    }

    using RestoredParameters = PresetFolderTest;
    using Restore = std::function<void (VelmoraFxAudioProcessor&)>;
}

TEST (HostState, RoundTripGivesEveryRawValueToANewProcessor)
{
    VelmoraFxAudioProcessor source;
    setUnusualValues (source);
    const auto block = stateOf (source);

    VelmoraFxAudioProcessor restored; // starts on "Floating", far from the saved values
    // Without a difference at the start, a restore that did nothing would pass the comparison
    // below.
    ASSERT_NE (rawValues (restored), rawValues (source));
    restored.setStateInformation (block.getData(), (int) block.getSize());

    const auto expected = rawValues (source);
    const auto actual = rawValues (restored);
    // Checked before the loop, which indexes this list by the other one's size.
    ASSERT_EQ (actual.size(), 41u);
    const auto ids = parameterIds (source);
    // Exact equality on purpose: the decimal text in the state has to bring back the same float,
    // not one close to it.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (actual[i], expected[i]) << ids[i];
}

TEST (HostState, BlockIsMagicLengthSingleLineXmlAndATrailingZero)
{
    VelmoraFxAudioProcessor p;
    const auto block = stateOf (p);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    const auto size = block.getSize();

    // Has to stop the test here: the size is unsigned, so size - 9 would wrap on a shorter block
    // and the reads below would run past its end.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length field counts the text alone, without the eight header bytes and the trailing
    // zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);

    const auto text = savedText (p);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 41);
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_NE (p.apvts.getParameter (child->getStringAttribute ("id")), nullptr);
    }
}

TEST (HostState, EveryKindOfBadBlockChangesNothing)
{
    VelmoraFxAudioProcessor p;
    setUnusualValues (p);
    // These values differ from those of a new processor, so a refusal that fell back to the
    // starting values would show up just like one that applied the block.
    const auto before = rawValues (p);
    const auto good = paramsText (param ("output_trim", "3"));

    // Only the first four bytes of an otherwise valid envelope change, so the magic is the one
    // possible reason for the refusal.
    auto withMagic = [] (const char* magic, const juce::String& text)
    {
        auto block = envelope (text);
        std::memcpy (block.getData(), magic, 4);
        return block;
    };

    // Closed and well formed, but deep enough to exhaust the stack of a parser that recurses per level.
    const auto deep = juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000);

    // Well formed, with the right root and a valid parameter, but padded by 2 << 20 = 2097152
    // characters in one attribute, so that its size is what sets it apart.
    juce::String huge = "<PARAMS><PARAM id=\"output_trim\" value=\"3\" junk=\"";
    huge << juce::String::repeatedString ("x", 2 << 20) << "\"/></PARAMS>";

    // The header alone, with no text after it. MemoryBlock copies the bytes, so the temporary
    // envelope may go at the end of this statement.
    juce::MemoryBlock eightBytes (envelope (good).getData(), 8);

    // The length 0x80000000 is -2147483648 when read as a signed 32-bit number. The block cut to
    // 40 bytes has 32 left after its header, fewer than the 38 characters of the XML declaration,
    // so no root element remains to be parsed.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "exactly eight bytes", eightBytes },
        { "wrong magic", withMagic ("VC1!", good) },
        { "length zero", envelope (good, 0) },
        { "negative length", envelope (good, 0x80000000LL) },
        { "length longer than the text, cut off", [&] { auto b = envelope (good, 1 << 30); b.setSize (40); return b; }() },
        { "not XML", envelope ("this is not xml at all") },
        { "root PRESET", envelope (paramsText (param ("output_trim", "3"), "PRESET")) },
        { "unclosed root", envelope ("<PARAMS>" + param ("output_trim", "3")) },
        { "DTD with entities", envelope ("<!DOCTYPE PARAMS [<!ENTITY a \"&a;&a;\">]><PARAMS>" + param ("output_trim", "&a;") + "</PARAMS>") },
        { "nested a hundred thousand deep", envelope (paramsText (param ("output_trim", "3") + deep)) },
        { "larger than any real state", envelope (huge) },
        { "invalid UTF-8 in a value", [&] {
              // The byte is replaced inside the finished block, so the length field still fits.
              // The needle is eight characters long and index 7 is the digit 3. 0xc9 opens a
              // two-byte UTF-8 sequence, but the closing quote that follows is no continuation
              // byte.
              auto b = envelope (good);
              auto* bytes = static_cast<char*> (b.getData());
              const std::string needle = "value=\"3";
              auto* at = std::search (bytes, bytes + b.getSize(), needle.begin(), needle.end());
              at[7] = (char) 0xc9;
              return b; }() },
        { "unquoted attribute", envelope ("<PARAMS><PARAM id=output_trim value=3/></PARAMS>") },
        { "character reference to zero", envelope (paramsText (param ("output_trim", "&#0;"))) },
    };

    // One processor goes through all the cases, so a refused block must not leave anything behind
    // for the next one either.
    for (const auto& [name, block] : cases)
    {
        EXPECT_FALSE (p.restoreStateBlock (block.getData(), (int) block.getSize())) << name;
        // The host's entry point returns nothing, so here the unchanged values are the only
        // evidence of the refusal.
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (rawValues (p), before) << name;
    }

    p.setStateInformation (nullptr, 0);
    p.setStateInformation (good.toRawUTF8(), (int) good.getNumBytesAsUTF8()); // XML without the envelope
    EXPECT_EQ (rawValues (p), before);
}

// Counterpart of the cut-off case above: a length past the end of the data is no reason to refuse
// as long as the text that is there is complete.
TEST (HostState, ALengthFieldLargerThanTheDataParsesTheBytesPresent)
{
    VelmoraFxAudioProcessor p;
    const auto block = envelope (paramsText (param ("output_trim", "-7.5")), 0x7fffffff);
    EXPECT_TRUE (p.restoreStateBlock (block.getData(), (int) block.getSize()));
    EXPECT_FLOAT_EQ (raw (p, "output_trim"), -7.5f);
}

TEST (HostState, LowerCaseRootIsAcceptedAndSavedAgainAsPARAMS)
{
    VelmoraFxAudioProcessor p;
    const auto block = envelope (paramsText (param ("chain_mix", "0.25"), "params"));
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (raw (p, "chain_mix"), 0.25f);
    EXPECT_TRUE (savedText (p).contains ("<PARAMS>")) << savedText (p);
}

TEST (HostState, PartialTreesSetOnlyWhatTheyNameAndHoldValuesToRange)
{
    VelmoraFxAudioProcessor p;
    setUnusualValues (p);
    const auto before = rawValues (p);
    const auto ids = parameterIds (p);

    // Every call works on the same processor, so each restore starts from the values the one
    // before it left.
    auto restore = [&p] (const juce::String& children)
    {
        const auto block = envelope (paramsText (children));
        return p.restoreStateBlock (block.getData(), (int) block.getSize());
    };

    // Only the output: +3 dB, the other forty as they were.
    ASSERT_TRUE (restore (param ("output_trim", "3")));
    auto after = rawValues (p);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ (after[i], ids[i] == "output_trim" ? 3.0f : before[i]) << ids[i];

    // A child without a value returns Mix to its default; out-of-range values are held to the range.
    ASSERT_TRUE (restore ("<PARAM id=\"chain_mix\"/>" + param ("output_trim", "12") + param ("cut_lo", "-4")
                          + param ("mod2_type", "40") + param ("mod3_style", "2.6")));
    // The missing value gives the default 1. Of the others, 12 is held to the top of its range at
    // 6, -4 to the bottom at 0 and 40 to the top at 16, while 2.6 goes to the nearest whole step,
    // 3.
    EXPECT_EQ (raw (p, "chain_mix"), 1.0f);
    EXPECT_EQ (raw (p, "output_trim"), 6.0f);
    EXPECT_EQ (raw (p, "cut_lo"), 0.0f);
    EXPECT_EQ (raw (p, "mod2_type"), 16.0f);
    EXPECT_EQ (raw (p, "mod3_style"), 3.0f);

    // The later of two children with the same id wins; a value that is not a number keeps the current one.
    const float amountBefore = raw (p, "mod0_amt");
    ASSERT_TRUE (restore (param ("cut_hi", "0.2") + param ("cut_hi", "0.6") + param ("mod0_amt", "nan")));
    EXPECT_FLOAT_EQ (raw (p, "cut_hi"), 0.6f);
    // This would fail on a stored NaN too, since NaN does not equal anything.
    EXPECT_EQ (raw (p, "mod0_amt"), amountBefore);
    EXPECT_TRUE (std::isfinite (p.slotParameterPointers[0].amount->load()));
}

TEST (HostState, UnknownChildrenAreKeptAndSavedAgain)
{
    VelmoraFxAudioProcessor p;
    const auto block = envelope (paramsText (param ("from_a_later_version", "0.5") + "<EXTRA note=\"kept\"><INNER/></EXTRA>"
                                             + param ("output_trim", "-3")));
    ASSERT_TRUE (p.restoreStateBlock (block.getData(), (int) block.getSize()));
    EXPECT_EQ (raw (p, "output_trim"), -3.0f);

    // Looks at the text saved afterwards, since the raw values cannot show whether unknown
    // children survived.
    const auto xml = juce::parseXML (savedText (p));
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByAttribute ("id", "from_a_later_version"), nullptr);
    auto* extra = xml->getChildByName ("EXTRA");
    ASSERT_NE (extra, nullptr);
    EXPECT_EQ (extra->getStringAttribute ("note"), "kept");
    EXPECT_NE (extra->getChildByName ("INNER"), nullptr);

    // Still one child per parameter, however many times the partial tree went through.
    int params = 0;
    // The kept child from_a_later_version is a PARAM as well, so only ids the processor knows are
    // counted.
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        params += p.apvts.getParameter (child->getStringAttribute ("id")) != nullptr ? 1 : 0;
    EXPECT_EQ (params, 41);
}

TEST (HostState, RestoreLeavesTheCurrentProgram)
{
    VelmoraFxAudioProcessor p;
    p.setCurrentProgram (5);
    const auto block = envelope (paramsText (param ("mod0_type", "3")));
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (p.getCurrentProgram(), 5);
    // Shows that the block was really applied; a refused one would leave the program at 5 too.
    EXPECT_EQ (raw (p, "mod0_type"), 3.0f);
}

// A host reads each parameter's normalised value back after a restore; it must be the value the
// restored state holds, not a fractional value the host wrote before that converts to the same step.
TEST_F (RestoredParameters, EveryRestoreLeavesTheNormalisedValuesTheStateHolds)
{
    // Each way of keeping the current parameters, returning the way back to them.
    const std::pair<const char*, std::function<Restore (VelmoraFxAudioProcessor&)>> ways[] = {
        { "state block", [] (VelmoraFxAudioProcessor& p)
          {
              // The inner lambda captures the block by value because it is called after this
              // function has returned.
              const auto block = stateOf (p);
              return Restore ([block] (VelmoraFxAudioProcessor& q) { q.setStateInformation (block.getData(), (int) block.getSize()); });
          } },
        { "user preset", [] (VelmoraFxAudioProcessor& p)
          {
              p.saveUserPreset ("Kept");
              // Saving makes the new preset the current program, so its index can only be read
              // afterwards.
              const int program = p.getCurrentProgram();
              return Restore ([program] (VelmoraFxAudioProcessor& q) { q.setCurrentProgram (program); });
          } },
        { "factory program", [] (VelmoraFxAudioProcessor& p)
          {
              const auto load = Restore ([] (VelmoraFxAudioProcessor& q) { q.setCurrentProgram (26); });
              // Loading at once replaces the random values by the program's own, so the state read
              // next is the one that loading it again must give.
              load (p);
              return load;
          } },
    };

    for (const auto& [way, keep] : ways)
    {
        for (int seed = 1; seed <= 4; ++seed)
        {
            VelmoraFxAudioProcessor p;
            juce::Random random (seed);
            setRandomNormalisedValues (p, random);
            const auto restore = keep (p);
            // Has to come after keep, which may itself change the parameters, and before the
            // second random set overwrites them.
            const auto expected = savedAsNormalised (p);

            // The generator runs on, so these values differ from the first set. Some may still
            // convert to the same step: on a two-way switch 0.6 and 0.9 both mean on, yet after
            // the restore the host must read 1.
            setRandomNormalisedValues (p, random);
            restore (p);

            const auto actual = normalisedValues (p);
            const auto ids = parameterIds (p);
            // Guards the indexing of the other two lists below.
            ASSERT_EQ (actual.size(), 41u);
            for (size_t i = 0; i < actual.size(); ++i)
                EXPECT_FLOAT_EQ (actual[i], expected[i]) << way << ", seed " << seed << ", " << ids[i];
            // Saving once more must give exactly the same values, so repeated saving and restoring
            // does not drift.
            EXPECT_EQ (savedAsNormalised (p), expected) << way << ", seed " << seed;
        }
    }
}
