#include "engine/CartExchange.h"

#include <cassert>

static_assert (CartExchange::wholeChangeTags >= 4, "the exchange carries the kind and a change tag in the low bits of a pair's address");

std::uintptr_t CartExchange::pack (SlotCarts* pair) noexcept
{
    assert (pair->kindIndex < maxKinds);
    const auto tag = pair->wholeChange % wholeChangeTags;
    return reinterpret_cast<std::uintptr_t> (pair) | pair->kindIndex | (tag * maxKinds);
}

SlotCarts* CartExchange::pairIn (std::uintptr_t word) noexcept
{
    return reinterpret_cast<SlotCarts*> (word & ~static_cast<std::uintptr_t> (alignof (SlotCarts) - 1));
}

unsigned CartExchange::kindIn (std::uintptr_t word) noexcept
{
    return static_cast<unsigned> (word & (maxKinds - 1));
}

unsigned CartExchange::wholeChangeIn (std::uintptr_t word) noexcept
{
    return static_cast<unsigned> ((word / maxKinds) % wholeChangeTags);
}

CartExchange::~CartExchange()
{
    delete pairIn (waiting.exchange (0));
    delete replaced.exchange (nullptr);
    delete current;
}

std::unique_ptr<SlotCarts> CartExchange::collect()
{
    return std::unique_ptr<SlotCarts> { replaced.exchange (nullptr, std::memory_order_acquire) };
}

void CartExchange::noteWhatWasTaken() noexcept
{
    // Only builders fill "waiting", so once it is empty the last pair offered is the
    // one the audio thread plays (or will have played, if already replaced).
    if (waiting.load (std::memory_order_acquire) == 0)
        beforeLastOffered = lastOffered;
}

CartExchange::Make CartExchange::promised() noexcept
{
    noteWhatWasTaken();
    return lastOffered;
}

bool CartExchange::withdrawFor (const Make& wanted, std::unique_ptr<SlotCarts>* taken)
{
    noteWhatWasTaken();

    if (! (beforeLastOffered == wanted))
        return false;

    if (std::unique_ptr<SlotCarts> pair { pairIn (waiting.exchange (0, std::memory_order_acq_rel)) })
    {
        lastOffered = beforeLastOffered;

        if (taken != nullptr)
            *taken = std::move (pair);

        return true;
    }

    // The audio thread took it just now.
    beforeLastOffered = lastOffered;
    return false;
}

std::unique_ptr<SlotCarts> CartExchange::offer (std::unique_ptr<SlotCarts> pair)
{
    const Make make { pair->kind, pair->rebuild, true };
    std::unique_ptr<SlotCarts> passedOver { pairIn (waiting.exchange (pack (pair.release()), std::memory_order_acq_rel)) };

    // A pair still waiting was never played: the slot still plays what it played before it.
    if (passedOver == nullptr)
        beforeLastOffered = lastOffered;

    lastOffered = make;
    return passedOver;
}

SlotCarts* CartExchange::takeWaiting (unsigned selectedKindIndex, const std::uint32_t* wholeChange) noexcept
{
    // One pair handed back at a time: the next waits until a builder has freed the last.
    if (replaced.load (std::memory_order_acquire) != nullptr)
        return current;

    auto word = waiting.load (std::memory_order_acquire);

    if (word == 0 || (current != nullptr && kindIn (word) != selectedKindIndex))
        return current;

    if (current != nullptr && wholeChange != nullptr && wholeChangeIn (word) != *wholeChange % wholeChangeTags)
        return current;

    // A builder that swaps or takes the pair meanwhile wins; the next block looks again.
    if (! waiting.compare_exchange_strong (word, 0, std::memory_order_acq_rel, std::memory_order_relaxed))
        return current;

    replaced.store (current, std::memory_order_release);
    current = pairIn (word);
    return current;
}
