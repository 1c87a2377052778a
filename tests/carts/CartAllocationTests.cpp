// Carts allocate only when prepared. This executable counts every global allocation
// (the replacement operator new of AllocationCounter.h) to check that processing never does.

#include "carts/APMod.h"
#include "carts/BitBoy.h"
#include "carts/Blaster.h"
#include "carts/DESCart.h"
#include "carts/DSOne.h"
#include "carts/GutCut.h"
#include "carts/IM.h"
#include "carts/JitterCart.h"
#include "carts/MonkeyCart.h"
#include "carts/PitchCart.h"
#include "carts/Smoothie.h"
#include "carts/Supervoid.h"
#include "carts/TiltCart.h"
#include "CartTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
    long allocationCount() { return AllocationCounter::count(); }
}

using namespace CartTest;

TEST (EffectCarts, ProcessingNeverAllocates)
{
    std::vector<std::unique_ptr<HardCart>> carts;
    carts.emplace_back (new BitBoy());
    carts.emplace_back (new GutCut());
    carts.emplace_back (new TiltCart());
    carts.emplace_back (new MonkeyCart());
    carts.emplace_back (new Blaster());
    carts.emplace_back (new Supervoid());
    carts.emplace_back (new IM());
    carts.emplace_back (new Smoothie());
    carts.emplace_back (new APMod());
    carts.emplace_back (new JitterCart());
    carts.emplace_back (new DSOne());
    carts.emplace_back (new DESCart());
    carts.emplace_back (new PitchCart());

    // The lowest rates take a few thousand samples, where every line and loop is a few samples long.
    for (float rate : { 22050.0f, 48000.0f, 192000.0f, 1.0f, 3.0f, 10.0f, 100.0f })
    {
        // Preparing builds the processing record: the counter sees it.
        const long beforePrepare = allocationCount();

        for (auto& cart : carts)
            cart->prepare (rate, 16);

        ASSERT_GE (allocationCount() - beforePrepare, (long) carts.size());

        auto signal = noise (rate < 1000.0f ? (size_t) 24000 : (size_t) rate, 5);
        const Macros settings[] { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f }, { 0.2f, 0.9f, 0.0f } };

        const long before = allocationCount();

        // Every loop length and warp the macros reach, so the loop resizes many times.
        for (auto& cart : carts)
            for (size_t start = 0, block = 0; start + 16 <= signal.size(); start += 16, ++block)
            {
                setMacros (*cart, settings[(block / 500) % 3]);
                cart->process (16, signal.data() + start, signal.data() + start);
            }

        EXPECT_EQ (allocationCount(), before) << rate;
    }
}
