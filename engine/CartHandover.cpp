// How new carts reach the slots: made and prepared away from the audio thread,
// handed over through each slot's exchange, swapped in before a block.

#include "engine/MessageThread.h"
#include "engine/WobblecrankAudioProcessor.h"

const std::shared_ptr<HardCart>& WobblecrankAudioProcessor::getCart (int slot, int channel) const noexcept
{
    static const std::shared_ptr<HardCart> none;
    const auto* pair = cartExchanges[(size_t) slot].playing();
    return pair != nullptr ? pair->carts[(size_t) channel] : none;
}

void WobblecrankAudioProcessor::setCartsBeingMadeObserver (std::function<void (int, CartTypeId)> observer)
{
    const std::unique_lock<std::shared_mutex> lock (cartObserverLock);
    cartsBeingMade = std::move (observer);
}

void WobblecrankAudioProcessor::cartSelectionSet (int slot)
{
    // A state load makes every slot's carts once it has set every selection.
    if (stateLoadsInProgress.load() > 0)
        return;

    // The editor, randomise and reset change selections on the message thread: their
    // carts are made here, ready for the next block. A render that is not real-time
    // has no deadline, and its changes land at their block too. Anything else, host
    // automation on the audio thread above all, is left to the worker.
    if (MessageThread::isCurrent() || isNonRealtime())
        makeCartsFor (slot, CartBuilder::selectionChange);
}

bool WobblecrankAudioProcessor::workOnCarts()
{
    const auto blocks = blocksProcessed.load (std::memory_order_relaxed);
    const bool audioRan = blocks != blocksSeenByWorker;
    blocksSeenByWorker = blocks;

    if (latencyReportPending.exchange (false, std::memory_order_acq_rel))
        latencyReports.trigger();

    if (stateLoadsInProgress.load() > 0)
        return audioRan;

    for (int slot = 0; slot < numSlots; ++slot)
        makeCartsFor (slot, CartBuilder::worker);

    return audioRan;
}

void WobblecrankAudioProcessor::updateCarts (int slot)
{
    for (int k = 0; k < numSlots; ++k)
        if (slot < 0 || slot == k)
            makeCartsFor (k, CartBuilder::other);
}

void WobblecrankAudioProcessor::makeCartsFor (int slot, CartBuilder builder)
{
    const auto k = (size_t) slot;
    auto& exchange = cartExchanges[k];
    const std::shared_lock<std::shared_mutex> observing (cartObserverLock);

    // The selection may change on another thread while a pair is made: a pair for a
    // choice no longer current is dropped and the new one looked at, a few times at
    // most (the worker's next turn looks again).
    const int attempts = builder == CartBuilder::selectionChange ? 1 : 3;

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // Pairs taken out of the exchange, freed once the lock is left.
        std::unique_ptr<SlotCarts> collected, withdrawn, unused;
        CartExchange::Make wanted;
        unsigned kindIndex = 0;
        std::uint32_t wholeChange = 0;
        float rate = 0.0f;
        int samplesPerBlock = 0;

        {
            std::unique_lock<std::mutex> lock (cartBuildLock);

            // Before the first prepareToPlay there is no rate to prepare carts for.
            if (cartSampleRate <= 0.0f)
                return;

            collected = exchange.collect();

            // The worker leaves a slot to a builder under way on it: its next turn looks
            // again, so only the newest choice is made.
            if (builder == CartBuilder::worker && cartBuildsUnderWay[k] > 0)
                return;

            if (cartNeedsRebuild[k].exchange (false))
                ++cartRebuilds[k];

            kindIndex = selectedKindIndex (slot);
            wanted = { kindByIndex[kindIndex], cartRebuilds[k], true };

            // The worker may be making this very make: it can read a selection before the
            // thread that set it gets here. Its pair is ready as soon as a second one would
            // be, and takes no second pair's memory.
            if (builder == CartBuilder::selectionChange)
                cartBuildEnded.wait (lock, [&] { return ! (workerMakeUnderWay[k] == wanted); });

            // Made already, or (changed back before a block took the new pair) playing still.
            if (exchange.promised() == wanted || exchange.withdrawFor (wanted, &withdrawn))
                return;

            ++cartBuildsUnderWay[k];

            if (builder == CartBuilder::worker)
                workerMakeUnderWay[k] = wanted;

            wholeChange = wholeChangesBegun.load (std::memory_order_acquire);
            rate = cartSampleRate;
            samplesPerBlock = cartBlockSize;
        }

        auto pair = std::make_unique<SlotCarts>();
        pair->kind = wanted.kind;
        pair->kindIndex = kindIndex;
        pair->rebuild = wanted.rebuild;
        pair->wholeChange = wholeChange;

        // With cartBuildLock held.
        auto endBuild = [&]
        {
            --cartBuildsUnderWay[k];

            if (builder == CartBuilder::worker)
            {
                workerMakeUnderWay[k] = {};
                cartBuildEnded.notify_all();
            }
        };

        try
        {
            if (cartsBeingMade != nullptr)
                cartsBeingMade (slot, wanted.kind);

            for (auto& cart : pair->carts)
            {
                cart = cartFactory.at (wanted.kind)();
                cart->prepare (rate, samplesPerBlock);
            }
        }
        catch (...)
        {
            const std::lock_guard<std::mutex> lock (cartBuildLock);
            endBuild();
            throw;
        }

        {
            const std::lock_guard<std::mutex> lock (cartBuildLock);
            endBuild();

            // A prepare or state load since asks for new carts (at another rate perhaps).
            const bool stillWanted = selectedKindIndex (slot) == kindIndex && cartRebuilds[k] == wanted.rebuild
                                  && ! cartNeedsRebuild[k].load();

            if (stillWanted)
            {
                // Another builder may have offered the same make meanwhile.
                if (exchange.promised() == wanted || exchange.withdrawFor (wanted, &withdrawn))
                    unused = std::move (pair);
                else
                    unused = exchange.offer (std::move (pair));

                return;
            }

            unused = std::move (pair);
        }
    }
}

bool WobblecrankAudioProcessor::takeNewCarts (bool landing) noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto k = (size_t) slot;
        const auto* pair = cartExchanges[k].takeWaiting (selectedKindIndex (slot), landing ? nullptr : &wholeChangesLanded);

        // prepareToPlay always leaves a pair for every slot.
        if (pair == nullptr)
            return false;

        cartSlots[k] = { pair->carts[0].get(), pair->carts[1].get() };

        if (loadedCartTypeIds[k].load (std::memory_order_relaxed) != pair->kind)
            loadedCartTypeIds[k].store (pair->kind, std::memory_order_release);
    }

    return true;
}

void WobblecrankAudioProcessor::changeAsAWhole (const std::function<void()>& setParameters)
{
    // Ended even when making the carts throws, or the audio would wait for it forever.
    struct Bracket
    {
        WobblecrankAudioProcessor& owner;

        explicit Bracket (WobblecrankAudioProcessor& p) : owner (p)
        {
            owner.wholeChangesBegun.fetch_add (1, std::memory_order_acq_rel);
            ++owner.stateLoadsInProgress;
        }

        void selectionsSet()
        {
            --owner.stateLoadsInProgress;
            counted = false;
        }

        ~Bracket()
        {
            if (counted)
                --owner.stateLoadsInProgress;

            {
                // The carts that land with the change: made for at least this rebuild
                // (one more while a mark is still to be taken by a builder).
                const std::lock_guard<std::mutex> lock (owner.cartBuildLock);

                for (size_t k = 0; k < (size_t) numSlots; ++k)
                    owner.rebuildsToLand[k].store (owner.cartRebuilds[k] + (owner.cartNeedsRebuild[k].load() ? 1u : 0u),
                                                   std::memory_order_relaxed);
            }

            owner.wholeChangesEnded.fetch_add (1, std::memory_order_acq_rel);
        }

        bool counted = true;
    } bracket (*this);

    // Every selection first, then the carts once.
    setParameters();
    bracket.selectionsSet();
    updateCarts (-1);
}
