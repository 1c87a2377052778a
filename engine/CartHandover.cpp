// How new carts reach the slots: made and prepared away from the audio thread,
// handed over through each slot's exchange, swapped in before a block.

#include "engine/WobblecrankAudioProcessor.h"

const std::shared_ptr<HardCart>& WobblecrankAudioProcessor::getCart (int slot, int channel) const noexcept
{
    static const std::shared_ptr<HardCart> none;
    const auto* pair = cartExchanges[(size_t) slot].playing();
    return pair != nullptr ? pair->carts[(size_t) channel] : none;
}

void WobblecrankAudioProcessor::parameterValueChanged (int parameterIndex, float)
{
    // A state load makes every slot's carts once it has set every selection.
    if (stateLoadsInProgress.load() > 0)
        return;

    // Host automation arrives on the audio thread: the worker makes those carts.
    // The editor, randomise and reset change selections on the message thread, and
    // their carts are made here, ready for the next block.
    if (! (isNonRealtime() || juce::MessageManager::existsAndIsCurrentThread()))
        return;

    for (int slot = 0; slot < numSlots; ++slot)
        if (selectParam (slot)->getParameterIndex() == parameterIndex)
            updateCarts (slot);
}

void WobblecrankAudioProcessor::workOnCarts()
{
    if (stateLoadsInProgress.load() > 0)
        return;

    // Whoever holds the lock is bringing the slots up to date already.
    const std::unique_lock<std::mutex> lock (cartBuildLock, std::try_to_lock);

    if (! lock.owns_lock() || cartSampleRate <= 0.0f)
        return;

    for (int slot = 0; slot < numSlots; ++slot)
        makeCartsFor (slot);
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

    // The kind the selection names; one the registry cannot make gives the empty cart.
    CartTypeId id = getCartTypeIdInSlot (slot);
    auto factory = cartFactory.find (id);

    if (factory == cartFactory.end())
    {
        id = 0;
        factory = cartFactory.find (id);
    }

    const CartExchange::Make wanted { id, cartRebuilds[k], true };

    // Made already, or (changed back before a block took the new pair) playing still.
    if (exchange.promised() == wanted || exchange.withdrawFor (wanted))
        return;

    auto pair = std::make_unique<SlotCarts>();
    pair->kind = id;
    pair->rebuild = cartRebuilds[k];

    for (auto& cart : pair->carts)
    {
        cart = factory->second();
        cart->prepare (cartSampleRate, cartBlockSize);
    }

    exchange.offer (std::move (pair));
}

bool WobblecrankAudioProcessor::takeNewCarts() noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto k = (size_t) slot;
        const auto* pair = cartExchanges[k].takeWaiting();

        // prepareToPlay always leaves a pair for every slot.
        if (pair == nullptr)
            return false;

        cartSlots[k] = { pair->carts[0].get(), pair->carts[1].get() };
        loadedCartTypeIds[k].store (pair->kind);
    }

    return true;
}
