// The hand-over of one slot's carts between the builders and the audio thread,
// driven step by step from one thread: who plays what, and who frees what.

#include "engine/CartExchange.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
    // Records which pairs are still alive, by the kind they were made as.
    struct Lifetimes
    {
        std::multiset<unsigned> alive;
    };

    class TracedCart final : public HardCart
    {
    public:
        TracedCart (Lifetimes& l, unsigned k) : HardCart ("traced"), lifetimes (l), kind (k) { lifetimes.alive.insert (kind); }
        ~TracedCart() override { lifetimes.alive.erase (lifetimes.alive.find (kind)); }

        void process (int, const float*, float*) override {}
        CartTypeId getTypeId() const override { return kind; }

    private:
        void prepareImpl() override {}

        Lifetimes& lifetimes;
        unsigned kind;
    };

    std::unique_ptr<SlotCarts> pairOf (Lifetimes& lifetimes, unsigned kindIndex, std::uint32_t rebuild = 0)
    {
        auto pair = std::make_unique<SlotCarts>();
        pair->kind = kindIndex;
        pair->kindIndex = kindIndex;
        pair->rebuild = rebuild;
        pair->carts[0] = std::make_shared<TracedCart> (lifetimes, kindIndex);
        return pair;
    }

    CartExchange::Make make (unsigned kind, std::uint32_t rebuild = 0) { return { kind, rebuild, true }; }

    unsigned playingKind (const SlotCarts* pair) { return pair->kindIndex; }

    constexpr unsigned bitBoy = 6, pitch = 11, tilt = 8;
}

// The audio thread takes a pair of the kind the slot selects, hands back the one it
// played, and a builder frees that one.
TEST (CartExchange, ThePairOfTheSelectedKindIsTakenAndTheOldOneFreedByTheNextBuilder)
{
    Lifetimes lifetimes;
    CartExchange exchange;

    exchange.offer (pairOf (lifetimes, bitBoy));
    ASSERT_EQ (playingKind (exchange.takeWaiting (bitBoy)), bitBoy);

    exchange.offer (pairOf (lifetimes, pitch));
    EXPECT_EQ (exchange.promised(), make (pitch));
    EXPECT_EQ (playingKind (exchange.takeWaiting (pitch)), pitch);
    EXPECT_EQ (lifetimes.alive, (std::multiset<unsigned> { bitBoy, pitch })) << "nothing is freed on the audio thread";

    exchange.collect();
    EXPECT_EQ (lifetimes.alive, (std::multiset<unsigned> { pitch }));
}

// A pair made for a choice that was changed back while it was made waits unplayed,
// and the builder takes it back: the slot goes on with the very carts it played.
TEST (CartExchange, APairForAChoiceChangedBackIsNeverPlayedAndIsTakenBack)
{
    Lifetimes lifetimes;
    CartExchange exchange;
    exchange.offer (pairOf (lifetimes, bitBoy));
    const auto* bitBoyPair = exchange.takeWaiting (bitBoy);

    exchange.offer (pairOf (lifetimes, pitch));

    for (int block = 0; block < 4; ++block)
        EXPECT_EQ (exchange.takeWaiting (bitBoy), bitBoyPair) << "block " << block;

    EXPECT_FALSE (exchange.promised() == make (bitBoy));
    EXPECT_TRUE (exchange.withdrawFor (make (bitBoy)));
    EXPECT_EQ (exchange.promised(), make (bitBoy));
    EXPECT_EQ (lifetimes.alive, (std::multiset<unsigned> { bitBoy })) << "the unplayed pair is freed by the builder";

    // Selected again later: nothing waits, so nothing changes.
    EXPECT_EQ (exchange.takeWaiting (pitch), bitBoyPair);
}

// Table of the audio thread's choices: what waits, what the slot selects, whether
// the last replaced pair was collected, and what plays after the block.
TEST (CartExchange, TheAudioThreadTakesOnlyWhatItMay)
{
    struct Case
    {
        const char* what;
        bool somethingPlays;
        bool replacedUncollected;
        unsigned waiting;
        unsigned selected;
        unsigned playsAfter;
    };

    const Case cases[] {
        { "first pair, selected kind", false, false, bitBoy, bitBoy, bitBoy },
        { "first pair, whatever its kind", false, false, pitch, bitBoy, pitch },
        { "selected kind", true, false, pitch, pitch, pitch },
        { "another kind than selected", true, false, pitch, bitBoy, tilt },
        { "the playing kind selected again", true, false, pitch, tilt, tilt },
        { "last replaced pair not yet freed", true, true, bitBoy, bitBoy, tilt },
    };

    for (const auto& c : cases)
    {
        Lifetimes lifetimes;
        CartExchange exchange;

        if (c.somethingPlays)
        {
            exchange.offer (pairOf (lifetimes, pitch));
            exchange.takeWaiting (pitch);
            exchange.offer (pairOf (lifetimes, tilt));
            exchange.takeWaiting (tilt);

            if (! c.replacedUncollected)
                exchange.collect();
        }

        exchange.offer (pairOf (lifetimes, c.waiting));
        EXPECT_EQ (playingKind (exchange.takeWaiting (c.selected)), c.playsAfter) << c.what;
    }
}

// A builder that offers a newer pair in place of one still waiting frees the older:
// it was never played. A rebuild of the same kind counts as a different make.
TEST (CartExchange, ANewerOfferFreesThePairItPassesOver)
{
    Lifetimes lifetimes;
    CartExchange exchange;
    exchange.offer (pairOf (lifetimes, bitBoy));
    exchange.takeWaiting (bitBoy);

    exchange.offer (pairOf (lifetimes, pitch));
    exchange.offer (pairOf (lifetimes, tilt));
    EXPECT_EQ (lifetimes.alive, (std::multiset<unsigned> { bitBoy, tilt }));
    EXPECT_FALSE (exchange.withdrawFor (make (pitch))) << "the slot never played the pair passed over";
    EXPECT_TRUE (exchange.withdrawFor (make (bitBoy)));

    exchange.offer (pairOf (lifetimes, bitBoy, 1));
    EXPECT_EQ (exchange.promised(), make (bitBoy, 1));
    EXPECT_FALSE (exchange.withdrawFor (make (bitBoy, 2)));
    const auto* fresh = exchange.takeWaiting (bitBoy);
    EXPECT_EQ (fresh->rebuild, 1u) << "a fresh pair of the playing kind is taken";
}
