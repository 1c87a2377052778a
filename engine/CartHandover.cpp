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
    const std::lock_guard<std::mutex> lock (cartBuildLock);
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
        updateCarts (slot);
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

    // Whoever holds the lock is bringing the slots up to date already.
    const std::unique_lock<std::mutex> lock (cartBuildLock, std::try_to_lock);

    if (lock.owns_lock() && cartSampleRate > 0.0f)
        for (int slot = 0; slot < numSlots; ++slot)
            makeCartsFor (slot);

    return audioRan;
}

void WobblecrankAudioProcessor::updateCarts (int slot)
{
    const std::lock_guard<std::mutex> lock (cartBuildLock);

    // Before the first prepareToPlay there is no rate to prepare carts for.
    if (cartSampleRate <= 0.0f)
        return;

    for (int k = 0; k < numSlots; ++k)
        if (slot < 0 || slot == k)
            makeCartsFor (k);
}

void WobblecrankAudioProcessor::makeCartsFor (int slot)
{
    const auto k = (size_t) slot;
    auto& exchange = cartExchanges[k];
    exchange.collect();

    if (cartNeedsRebuild[k].exchange (false))
        ++cartRebuilds[k];

    // The selection may change on another thread while a pair is made: a pair for a
    // choice no longer current is dropped and the new one looked at, a few times at
    // most (the worker's next turn looks again).
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto kindIndex = selectedKindIndex (slot);
        const CartTypeId id = kindByIndex[kindIndex];
        const CartExchange::Make wanted { id, cartRebuilds[k], true };

        // Made already, or (changed back before a block took the new pair) playing still.
        if (exchange.promised() == wanted || exchange.withdrawFor (wanted))
            return;

        if (cartsBeingMade != nullptr)
            cartsBeingMade (slot, id);

        const auto& factory = cartFactory.at (id);
        auto pair = std::make_unique<SlotCarts>();
        pair->kind = id;
        pair->kindIndex = kindIndex;
        pair->rebuild = cartRebuilds[k];

        for (auto& cart : pair->carts)
        {
            cart = factory();
            cart->prepare (cartSampleRate, cartBlockSize);
        }

        if (selectedKindIndex (slot) == kindIndex)
        {
            exchange.offer (std::move (pair));
            return;
        }
    }
}

bool WobblecrankAudioProcessor::takeNewCarts() noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto k = (size_t) slot;
        const auto* pair = cartExchanges[k].takeWaiting (selectedKindIndex (slot));

        // prepareToPlay always leaves a pair for every slot.
        if (pair == nullptr)
            return false;

        cartSlots[k] = { pair->carts[0].get(), pair->carts[1].get() };

        if (loadedCartTypeIds[k].load (std::memory_order_relaxed) != pair->kind)
            loadedCartTypeIds[k].store (pair->kind, std::memory_order_release);
    }

    return true;
}
