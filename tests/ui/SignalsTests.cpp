// The signal/slot library: call order, lifetimes of either side, and receivers that
// disappear while a signal is being emitted (meaningful under AddressSanitizer).

#include "util/Signals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
    using Log = std::vector<std::string>;

    // Receivers derive from Signals::Trackable, and the lifetime tests below depend on that base:
    // a receiver destroyed after connecting is expected to be skipped and never called.
    struct Receiver : public Signals::Trackable
    {
        Receiver (std::string receiverName, Log& sharedLog) : name (std::move (receiverName)), log (sharedLog) {}

        // The name is logged before onCall runs, so an entry is recorded even when the hook
        // deletes this receiver. Nothing may touch members after onCall returns, because the hook
        // may have freed this object.
        void call()
        {
            log.push_back (name);

            if (onCall)
                onCall();
        }

        // The text is taken by value and cleared after logging. If every slot were handed the same
        // string object rather than its own copy, the next slot would log an empty text instead of
        // "cart".
        void callWithText (std::string text)
        {
            log.push_back (name + ":" + text);
            text.clear();
        }

        void callWithPair (size_t a, unsigned int b) { log.push_back (name + ":" + std::to_string (a) + "," + std::to_string (b)); }

        std::string name;
        Log& log;
        std::function<void()> onCall;
    };

    // Connects each receiver's call slot in the order given. A pointer listed twice gets two
    // separate connections.
    void connectInOrder (Signals::Signal<void()>& signal, std::initializer_list<Receiver*> receivers)
    {
        for (auto* r : receivers)
            signal.connect (r, &Receiver::call);
    }
}

TEST (Signals, EmitWithoutConnectionsDoesNothing)
{
    Signals::Signal<void()> signal;
    signal.emit();

    Signals::Signal<void (std::string)> textSignal;
    textSignal.emit ("nobody");
}

TEST (Signals, SlotsRunInConnectionOrderAndRepeatedConnectionsRunTwice)
{
    Log log;
    Receiver a ("a", log), b ("b", log);
    Signals::Signal<void()> signal;

    // b is connected twice, around a. Each emission must run b, a, b, which shows that duplicate
    // connections are not merged and that order follows the connect calls.
    signal.connect (&b, &Receiver::call);
    signal.connect (&a, &Receiver::call);
    signal.connect (&b, &Receiver::call);

    signal.emit();
    signal.emit();
    EXPECT_EQ (log, (Log { "b", "a", "b", "b", "a", "b" }));
}

TEST (Signals, ArgumentsReachEverySlotAndExtraArgumentsAreDropped)
{
    Log log;
    Receiver a ("a", log), b ("b", log), c ("c", log);

    Signals::Signal<void (std::string)> textSignal;
    textSignal.connect (&a, &Receiver::callWithText); // clears its own copy
    textSignal.connect (&b, &Receiver::call);         // takes nothing
    textSignal.connect (&c, &Receiver::callWithText);
    // "c:cart" in the expected log shows that a clearing its own text did not reach c.
    textSignal.emit ("cart");

    Signals::Signal<void (size_t, unsigned int)> pairSignal;
    pairSignal.connect (&a, &Receiver::callWithPair);
    // A size_t and an unsigned int both arrive intact, logged as "a:7,3".
    pairSignal.emit (7, 3u);

    EXPECT_EQ (log, (Log { "a:cart", "b", "c:cart", "a:7,3" }));
}

TEST (Signals, ReceiverDestroyedBeforeTheSignalIsSkipped)
{
    Log log;
    auto a = std::make_unique<Receiver> ("a", log);
    Receiver b ("b", log);

    {
        Signals::Signal<void()> signal;
        signal.connect (a.get(), &Receiver::call);
        signal.connect (&b, &Receiver::call);
        signal.connect (a.get(), &Receiver::call);

        // a is destroyed while it still holds two of the three connections, so this emission may
        // reach only b.
        a.reset();
        signal.emit();
        EXPECT_EQ (log, (Log { "b" }));
    }

    // Leaving the scope destroys a signal that still lists a freed receiver. The log must stay
    // exactly as it was.
    EXPECT_EQ (log, (Log { "b" }));
}

TEST (Signals, SignalDestroyedBeforeTheReceiverLeavesNothingBehind)
{
    Log log;
    auto receiver = std::make_unique<Receiver> ("a", log);

    {
        Signals::Signal<void()> first;
        Signals::Signal<void (std::string)> second;
        first.connect (receiver.get(), &Receiver::call);
        second.connect (receiver.get(), &Receiver::call);
        // Only the first signal ever emits, so this produces the single "a" in the final log. The
        // second signal only holds a connection until its scope ends.
        first.emit();
    }

    Signals::Signal<void()> third;
    third.connect (receiver.get(), &Receiver::call);
    receiver.reset(); // expired references to the first two, a live one to the third
    // The receiver is gone, so this emission adds nothing to the log.
    third.emit();

    EXPECT_EQ (log, (Log { "a" }));
}

TEST (Signals, ReceiverDestroyingItselfDuringEmissionLetsTheRestRun)
{
    Log log;
    auto* a = new Receiver ("a", log);
    Receiver b ("b", log);
    Signals::Signal<void()> signal;

    connectInOrder (signal, { a, a, &b });
    // The hook deletes a during its first call. The emission must then skip a's second connection
    // and still reach b, giving "a", "b". The next emission gives only "b".
    a->onCall = [a] { delete a; };

    signal.emit();
    signal.emit();
    EXPECT_EQ (log, (Log { "a", "b", "b" }));
}

TEST (Signals, SlotDestroyingLaterReceiversDuringEmissionSkipsThem)
{
    Log log;
    Receiver a ("a", log), d ("d", log);
    auto b = std::make_unique<Receiver> ("b", log);
    auto c = std::make_unique<Receiver> ("c", log);
    Signals::Signal<void()> signal;

    connectInOrder (signal, { &a, b.get(), c.get(), &d });
    // a's hook frees b and c before the walk reaches them. They must be skipped, and d must still
    // run.
    a.onCall = [&] { b.reset(); c.reset(); };

    signal.emit();
    EXPECT_EQ (log, (Log { "a", "d" }));
}

TEST (Signals, ChainOfRemovalsBehindTheRunningSlotIsWalkedSafely)
{
    // The running slot removes itself, then the next two receivers: the walk has to
    // cross unlinked nodes without touching freed ones.
    Log log;
    auto* a = new Receiver ("a", log);
    auto b = std::make_unique<Receiver> ("b", log);
    auto c = std::make_unique<Receiver> ("c", log);
    Receiver d ("d", log);
    Signals::Signal<void()> signal;

    connectInOrder (signal, { a, b.get(), c.get(), &d });
    // a is captured by value and b and c by reference, so the hook can delete a and reset the two
    // unique_ptrs that own b and c.
    a->onCall = [&, a]
    {
        auto& later = b;      // the closure dies with its receiver: take what is needed first
        auto& latest = c;
        delete a;
        later.reset();
        latest.reset();
    };

    // The first emission logs "a" and then only "d". The second finds only d alive.
    signal.emit();
    signal.emit();
    EXPECT_EQ (log, (Log { "a", "d", "d" }));
}

TEST (Signals, NestedEmissionThatRemovesReceiversUnwindsSafely)
{
    Log log;
    Receiver a ("a", log), c ("c", log);
    auto b = std::make_unique<Receiver> ("b", log);
    Signals::Signal<void()> signal;

    connectInOrder (signal, { &a, b.get(), &c });

    bool nested = false;
    // On its first call, b emits again from inside the outer emission. The inner pass logs "a",
    // "b"; b's second call resets b, then c logs "c". The outer pass resumes after b's node and
    // logs "c", which gives a, b, a, b, c, c.
    b->onCall = [&]
    {
        if (! nested)
        {
            nested = true;
            signal.emit();
        }
        else
        {
            b.reset();
        }
    };

    signal.emit();
    EXPECT_EQ (log, (Log { "a", "b", "a", "b", "c", "c" }));
}
