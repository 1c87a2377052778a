#pragma once

#include "carts/HardCart.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// A slot's two cart instances (one per channel), made and prepared together.
// Aligned so that the exchange can carry the kind beside the pointer in one word.
struct alignas (64) SlotCarts
{
    CartTypeId kind = 0;
    unsigned kindIndex = 0;      // the kind's registration index (below 64)
    std::uint32_t rebuild = 0;   // the slot's rebuild count the pair was made for
    std::uint32_t wholeChange = 0;   // the count of changes made as a whole begun when it was asked for
    std::array<std::shared_ptr<HardCart>, 2> carts;
};

// Hands one slot's carts from the threads that make them to the audio thread, and
// the carts it replaces back, without either side waiting for the other.
//
// Two mailboxes, each one word: "waiting" (a new pair for the audio thread, with its
// kind) and "replaced" (the pair it played before). Only builders put a pair into
// "waiting" or take one back from it, and only the audio thread takes one out to play
// it; only the audio thread fills "replaced", only builders empty it. A pair is owned
// by whoever took it out of a mailbox, so nothing is freed twice or while in use.
// Builders call one at a time (the owner serialises them with a lock the audio
// thread never takes); they alone free pairs. Each call that takes a pair out hands
// it to the caller, who can free it after leaving that lock.
class CartExchange
{
public:
    // What a pair was made as: its kind for its rebuild count.
    struct Make
    {
        CartTypeId kind = 0;
        std::uint32_t rebuild = 0;
        bool valid = false;

        bool operator== (const Make& other) const noexcept
        {
            return valid && other.valid && kind == other.kind && rebuild == other.rebuild;
        }
    };

    // The word carries the kind index and the low bits of the pair's whole-change count.
    static constexpr unsigned maxKinds = 16;
    static constexpr unsigned wholeChangeTags = alignof (SlotCarts) / maxKinds;

    CartExchange() = default;
    ~CartExchange();   // no thread may use the exchange any more

    CartExchange (const CartExchange&) = delete;
    CartExchange& operator= (const CartExchange&) = delete;

    //==============================================================================
    // Builder side.

    // Takes the pair that the audio thread replaced last, if any.
    std::unique_ptr<SlotCarts> collect();

    // The make the slot plays once the audio thread has taken what waits for it.
    Make promised() noexcept;

    // Takes back the waiting pair (into `taken`, else freed), when it is still waiting
    // and the slot already plays the make wanted. True when the slot then plays the make wanted.
    bool withdrawFor (const Make& wanted, std::unique_ptr<SlotCarts>* taken = nullptr);

    // Puts a pair in place of the one waiting (which the audio thread then never sees)
    // and returns that one.
    std::unique_ptr<SlotCarts> offer (std::unique_ptr<SlotCarts> pair);

    //==============================================================================
    // Audio thread: takes the waiting pair if it is of the kind the slot selects now
    // (a pair made for a choice that was changed back is never played), unless the
    // pair it replaced last has not been collected yet; with nothing playing yet, it
    // takes whatever waits. Given a whole-change count, only a pair asked for while
    // that many had begun (in its low bits): a pair of a change still to land waits
    // for the landing. Returns the pair it plays.
    SlotCarts* takeWaiting (unsigned selectedKindIndex, const std::uint32_t* wholeChange = nullptr) noexcept;

    // The pair the audio thread plays (audio thread, or while no audio runs).
    const SlotCarts* playing() const noexcept { return current; }

private:
    std::atomic<std::uintptr_t> waiting { 0 };   // the pair's address plus its kind index
    std::atomic<SlotCarts*> replaced { nullptr };
    SlotCarts* current = nullptr;   // the audio thread's

    // Builders' own record: the make of the last pair offered, and what the slot
    // plays should that pair be taken back. The audio thread takes only the last pair
    // offered, so when "waiting" is empty, it has taken that pair.
    Make lastOffered, beforeLastOffered;

    void noteWhatWasTaken() noexcept;

    static std::uintptr_t pack (SlotCarts* pair) noexcept;
    static SlotCarts* pairIn (std::uintptr_t word) noexcept;
    static unsigned kindIn (std::uintptr_t word) noexcept;
    static unsigned wholeChangeIn (std::uintptr_t word) noexcept;
};
