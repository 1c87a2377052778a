#include "engine/CartExchange.h"

CartExchange::~CartExchange()
{
    delete waiting.exchange (nullptr);
    delete replaced.exchange (nullptr);
    delete current;
}

void CartExchange::collect()
{
    delete replaced.exchange (nullptr, std::memory_order_acquire);
}

void CartExchange::noteWhatWasTaken() noexcept
{
    // Only builders fill "waiting", so once it is empty the last pair offered is the
    // one the audio thread plays (or will have played, if already replaced).
    if (waiting.load (std::memory_order_acquire) == nullptr)
        beforeLastOffered = lastOffered;
}

CartExchange::Make CartExchange::promised() noexcept
{
    noteWhatWasTaken();
    return lastOffered;
}

bool CartExchange::withdrawFor (const Make& wanted)
{
    noteWhatWasTaken();

    if (! (beforeLastOffered == wanted))
        return false;

    if (std::unique_ptr<SlotCarts> taken { waiting.exchange (nullptr, std::memory_order_acq_rel) })
    {
        lastOffered = beforeLastOffered;
        return true;
    }

    // The audio thread took it just now.
    beforeLastOffered = lastOffered;
    return false;
}

void CartExchange::offer (std::unique_ptr<SlotCarts> pair)
{
    const Make make { pair->kind, pair->rebuild, true };
    std::unique_ptr<SlotCarts> passedOver { waiting.exchange (pair.release(), std::memory_order_acq_rel) };

    // A pair still waiting was never played: the slot still plays what it played before it.
    if (passedOver == nullptr)
        beforeLastOffered = lastOffered;

    lastOffered = make;
}

SlotCarts* CartExchange::takeWaiting() noexcept
{
    // One pair handed back at a time: the next waits until a builder has freed the last.
    if (replaced.load (std::memory_order_acquire) != nullptr)
        return current;

    if (auto* next = waiting.exchange (nullptr, std::memory_order_acq_rel))
    {
        replaced.store (current, std::memory_order_release);
        current = next;
    }

    return current;
}
