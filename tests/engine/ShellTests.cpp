// The processor shell as the plug-in's own code sees it: cart interface,
// registry, parameters and layouts.

#include "carts/EmptyCart.h"
#include "carts/IM.h"
#include "carts/MonkeyCart.h"
#include "engine/WobblecrankAudioProcessor.h"

#include <gtest/gtest.h>

// A cart that has never been prepared reports a sample rate of 1, a block size of 1, unity output
// gain and all three parameters at 0.
TEST (CartInterface, NewCartStartsWithDefaults)
{
    EmptyCart cart;
    EXPECT_EQ (cart.getName(), "Empty Cart");
    EXPECT_EQ (cart.getSampleRate(), 1.0f);
    EXPECT_EQ (cart.getBlockSize(), 1);
    EXPECT_EQ (cart.getOutputGain(), 1.0f);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ (cart.getParameter (i), 0.0f);
}

// Indexes 0 to 2 each get a different value and index 3 gets 1.0, so if the out-of-range write
// landed in any real slot, that slot would read 1.0 instead of its own value.
TEST (CartInterface, SetParameterIgnoresIndexesBeyondC)
{
    IM cart;
    cart.setParameter (0, 0.25f);
    cart.setParameter (1, 0.5f);
    cart.setParameter (2, 0.75f);
    cart.setParameter (3, 1.0f);
    EXPECT_EQ (cart.getParameter (0), 0.25f);
    EXPECT_EQ (cart.getParameter (1), 0.5f);
    EXPECT_EQ (cart.getParameter (2), 0.75f);
}

// An index past C gets the cart's first name back. For MonkeyCart, index 3 gives "CURSED", which
// is its A name, and not "CURL", its C name.
TEST (CartInterface, ParameterNamesFallBackToTheFirst)
{
    EmptyCart empty;
    EXPECT_EQ (empty.getParameterName (0), "A");
    EXPECT_EQ (empty.getParameterName (2), "C");
    EXPECT_EQ (empty.getParameterName (3), "A");

    MonkeyCart monkey;
    EXPECT_EQ (monkey.getParameterName (1), "FINGERS");
    EXPECT_EQ (monkey.getParameterName (3), "CURSED");
}

// Each count from 1 to 16 is tried, so a cart that only handled whole blocks of the prepared size
// would fail. The input and output pointers are the same buffer, which checks in-place processing.
// The values run from -0.7 upward, so negative samples must come through unchanged too.
TEST (CartInterface, EmptyCartPassesAudioForEveryBlockSize)
{
    EmptyCart cart;
    cart.prepare (96000.0f, 16);
    EXPECT_EQ (cart.getSampleRate(), 96000.0f);
    EXPECT_EQ (cart.getBlockSize(), 16);
    EXPECT_EQ (cart.getTypeId(), 0u);

    for (int n = 1; n <= 16; ++n)
    {
        float buffer[16];
        for (int i = 0; i < n; ++i)
            buffer[i] = (float) (i - 7) * 0.1f;
        cart.process (n, buffer, buffer);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (buffer[i], (float) (i - 7) * 0.1f);
    }
}

//==============================================================================
class Registry : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each TEST_F, so every test starts from a fresh processor with
    // default selections.
    WobblecrankAudioProcessor processor;

    // Writes a raw choice index into the slot's choice parameter. The index refers to that slot's
    // own list, which for slot 0 has no EMPTY entry.
    void select (int slot, int choice)
    {
        *processor.selectParam (slot) = choice;
    }
};

// Both lists hold the 13 effect names and are padded with "placeholder" up to a fixed length: 30
// with EMPTY at index 0, and 29 without it. The effects therefore sit at 1 to 13 in the first list
// and 0 to 12 in the second. Slot 0 uses the list without EMPTY, and slots 1 and 2 use the one
// with it.
TEST_F (Registry, ChoiceListsArePaddedWithPlaceholders)
{
    const auto& withEmpty = processor.getCartNames();
    const auto& withoutEmpty = processor.getCartNamesWithoutEmpty();

    const juce::StringArray effects { "ERECTILE DISTORTION", "DISCHARGE", "POOP EATER", "DOOM CANNON",
                                      "SUPERVOID", "B4DF00D", "BALL PEEN HAMMER", "TEMPORAL REFLUX",
                                      "LEVIATHAN", "BEAM SUPPLY", "THE MIND KNIFE", "TO HUNT A MAN",
                                      "THE MONKEYS PAW" };
    ASSERT_EQ (withEmpty.size(), 30);
    ASSERT_EQ (withoutEmpty.size(), 29);
    EXPECT_EQ (withEmpty[0], "EMPTY");

    for (int i = 0; i < effects.size(); ++i)
    {
        EXPECT_EQ (withEmpty[i + 1], effects[i]);
        EXPECT_EQ (withoutEmpty[i], effects[i]);
    }

    for (int i = 14; i < 30; ++i)
        EXPECT_EQ (withEmpty[i], "placeholder");
    for (int i = 13; i < 29; ++i)
        EXPECT_EQ (withoutEmpty[i], "placeholder");

    EXPECT_EQ (processor.selectParam (0)->choices, withoutEmpty);
    EXPECT_EQ (processor.selectParam (1)->choices, withEmpty);
    EXPECT_EQ (processor.selectParam (2)->choices, withEmpty);
}

// Slot 0's placeholder choices (13 and 28) resolve to IM, its first entry. The placeholders in
// slots 1 and 2 resolve to id 0, the same id EmptyCart carries. Slot indexes outside 0 to 2 also
// give 0 instead of failing.
TEST_F (Registry, SlotChoicesMapToCartKinds)
{
    struct Case { int slot, choice; CartTypeId expected; };
    const Case cases[] {
        { 0, 0, IM::typeId }, { 0, 12, MonkeyCart::typeId }, { 0, 13, IM::typeId }, { 0, 28, IM::typeId },
        { 1, 0, EmptyCart::typeId }, { 1, 1, IM::typeId }, { 1, 13, MonkeyCart::typeId }, { 1, 14, 0 }, { 1, 29, 0 },
        { 2, 0, EmptyCart::typeId }, { 2, 1, IM::typeId }, { 2, 13, MonkeyCart::typeId }, { 2, 20, 0 },
    };

    for (const auto& c : cases)
    {
        select (c.slot, c.choice);
        EXPECT_EQ (processor.getCartTypeIdInSlot (c.slot), c.expected) << "slot " << c.slot << " choice " << c.choice;
    }

    EXPECT_EQ (processor.getCartTypeIdInSlot (3), 0u);
    EXPECT_EQ (processor.getCartTypeIdInSlot (-1), 0u);
}

// Id 0 maps to the "placeholder" image, and an id with no registered kind gets an empty string.
// Both index maps must agree, and each must point at the cache entry whose typeId matches, across
// all 14 kinds.
TEST_F (Registry, ImageNamesAndIndexes)
{
    EXPECT_EQ (processor.getCartImageName (0), "placeholder");
    EXPECT_EQ (processor.getCartImageName (MonkeyCart::typeId), "themonkeyspaw");
    EXPECT_EQ (processor.getCartImageName (0x1234), "");

    ASSERT_EQ (processor.getCartCaches().size(), 14u);
    EXPECT_EQ (processor.getCartFactory().size(), 14u);

    for (const auto& [id, index] : processor.getCartIndexByType())
    {
        EXPECT_EQ (processor.getCartCacheIndexByType().at (id), (size_t) index);
        EXPECT_EQ (processor.getCartCaches()[index]->typeId, id);
    }
}

// The gains are 10^(dB/20); for example, -6 dB gives 10^(-0.3), which is about 0.5012. Display
// names come from the cache and can differ from the cart's own name: the DISCHARGE entry makes a
// cart whose getName is "Blaster Cart".
TEST_F (Registry, FactoryAppliesRegistrationGain)
{
    struct Case { CartTypeId id; const char* displayName; float gain; };
    const Case cases[] {
        { 0x0b47717852f4eb81ull, "DISCHARGE",   0.501187234f },   // -6 dB
        { 0x02249455efb58653ull, "POOP EATER",  1.188502227f },   // +1.5 dB
        { 0x85fb43944e8fd387ull, "DOOM CANNON", 0.426579519f },   // -7.4 dB
        { IM::typeId,            "ERECTILE DISTORTION", 1.0f },
    };

    for (const auto& c : cases)
    {
        // The factory entry is a callable, and each call makes a new cart carrying that entry's
        // gain.
        auto cart = processor.getCartFactory().at (c.id)();
        EXPECT_EQ (cart->getTypeId(), c.id);
        EXPECT_FLOAT_EQ (cart->getOutputGain(), c.gain) << c.displayName;
        EXPECT_EQ (processor.getCartCaches()[processor.getCartIndexByType().at (c.id)]->displayName, c.displayName);
    }
}

// The size check comes first, so a registered kind missing from the table also fails the test.
TEST_F (Registry, EveryKindCarriesItsIdAndNames)
{
    struct Case { CartTypeId id; const char* name; const char* a; const char* b; const char* c; };
    const Case cases[] {
        { 0x0000000000000000ull, "Empty Cart", "A", "B", "C" },
        { 0xeb851fc87448c689ull, "BitBoy Cart", "NUTRITION", "PATHOGEN", "PURGE" },
        { 0x0b47717852f4eb81ull, "Blaster Cart", "LEAKAGE", "OVERFLOW", "VISCOSITY" },
        { 0x29af2127e8923747ull, "GutCut Cart", "TERROR", "DESCENT", "CORRUPTION" },
        { 0x251ead850304b46dull, "Supervoid Cart", "UNREALITY", "VOID RATIO", "DILATION" },
        { 0x7315954e6f6e3bebull, "Tilt Cart", "ACID VAPOR", "VORTEX", "CHOKE" },
        { 0xe51a7c16f2cb7133ull, "IM Cart", "REALIZATION", "PAIN THRESH", "DENIAL" },
        { 0x85fb43944e8fd387ull, "Smoothie Cart", "THREAT", "EXTINCTION", "SUFFERING" },
        { 0x9263619fc720cfb7ull, "APMod Cart", "CHARGE", "TARGETING", "CASUALTY" },
        { 0x02249455efb58653ull, "Jitter Cart", "FLAVOUR", "AROMA", "MOUTH FEEL" },
        { 0x8b3af0c60cab111dull, "Monkey Paw Cart", "CURSED", "FINGERS", "CURL" },
        { 0x68b6ce288e8f6dd8ull, "DSOne Cart", "HAMMER", "BLAST FORCE", "NEUTER" },
        { 0xf04c76fef98e8998ull, "DES Cart", "THE THRILL", "THE HUNT", "SPORTING" },
        { 0xa9a35402303612f2ull, "Pitch Cart", "GRAVITY", "PARTICULATE", "ORBIT" },
    };

    ASSERT_EQ (processor.getCartFactory().size(), std::size (cases));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_EQ (processor.getCartFactory().count (c.id), 1u);
        // The factory is called twice so the test can check that a second cart of the same kind
        // still carries the right id.
        auto first = processor.getCartFactory().at (c.id)();
        auto second = processor.getCartFactory().at (c.id)();
        EXPECT_EQ (first->getTypeId(), c.id);
        EXPECT_EQ (second->getTypeId(), c.id);
        EXPECT_EQ (first->getName(), c.name);
        EXPECT_EQ (first->getParameterName (0), c.a);
        EXPECT_EQ (first->getParameterName (1), c.b);
        EXPECT_EQ (first->getParameterName (2), c.c);
    }
}

//==============================================================================
TEST (Processor, RenameableParameterCutsItsNameToTheHostsLength)
{
    // Macro parameter (slot, m) has the ID letter A to C plus the slot number counted from 1. Its
    // name has the form "c<slot+1>- Param <letter>".
    WobblecrankAudioProcessor processor;
    auto* a1 = processor.macroParam (0, 0);
    EXPECT_EQ (a1->getParameterID(), "A1");
    // getName (n) cuts the name to n characters. A length of 11 or more, or -1, returns the whole
    // name.
    EXPECT_EQ (a1->getName (3), "c1-");
    EXPECT_EQ (a1->getName (11), "c1- Param A");   // exactly as long: cut to the same text
    EXPECT_EQ (a1->getName (100), "c1- Param A");
    EXPECT_EQ (a1->getName (-1), "c1- Param A");
    EXPECT_EQ (processor.macroParam (2, 2)->getName (100), "c3- Param C");
}

// Only matching mono or matching stereo layouts are accepted. Mixed channel counts, a disabled bus
// and layouts with more than two channels are all rejected.
TEST (Processor, BusLayouts)
{
    WobblecrankAudioProcessor processor;
    using Set = juce::AudioChannelSet;

    struct Case { Set in, out; bool supported; };
    const Case cases[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// Repeated calls return the same non-null pointer. A fresh processor's storage has no layout or
// help file and has not shown help.
TEST (Processor, SharesItsInstanceStorage)
{
    WobblecrankAudioProcessor processor;
    auto storage = processor.getInstanceStorage();
    ASSERT_NE (storage, nullptr);
    EXPECT_EQ (storage, processor.getInstanceStorage());
    EXPECT_EQ (storage->layoutFile, nullptr);
    EXPECT_EQ (storage->helpFile, nullptr);
    EXPECT_FALSE (storage->helpShown);
}
