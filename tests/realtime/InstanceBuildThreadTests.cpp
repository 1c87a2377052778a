// Hosts build instances on threads of their own, sometimes two at once. Run under
// ThreadSanitizer in CI, which reports any race between the two constructions, also in
// a process of its own (realtime_picture_store), where these are the first instances and
// so decode the cart pictures; on its own it checks that the pictures of both are whole
// and kept out of JUCE's ImageCache, which cannot be filled from two threads at once.

#include "engine/WobblecrankAudioProcessor.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
    // Lets threads go on only once all of them have arrived, with a bound on the wait
    // so that a thread that never comes fails the test instead of hanging it.
    class Meeting
    {
    public:
        explicit Meeting (int parties) : missing (parties) {}

        bool arriveAndWait()
        {
            std::unique_lock<std::mutex> hold (lock);

            if (--missing == 0)
                allHere.notify_all();

            return allHere.wait_for (hold, std::chrono::seconds (20), [this] { return missing == 0; });
        }

    private:
        std::mutex lock;
        std::condition_variable allHere;
        int missing;
    };

    juce::int64 cacheKeyOfResource (const std::string& resourceName)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (resourceName.c_str(), size);
        return (juce::int64) (juce::pointer_sized_int) data;
    }
}

TEST (Threads, InstancesBuiltOnTwoThreadsAtOnce)
{
    for (int round = 0; round < 4; ++round)
    {
        Meeting meeting (2);
        std::unique_ptr<WobblecrankAudioProcessor> built[2];
        bool met[2] {};

        auto build = [&] (int which)
        {
            met[which] = meeting.arriveAndWait();
            built[which] = std::make_unique<WobblecrankAudioProcessor>();
        };

        std::thread first (build, 0), second (build, 1);
        first.join();
        second.join();
        ASSERT_TRUE (met[0] && met[1]);

        const auto& cachesA = built[0]->getCartCaches();
        const auto& cachesB = built[1]->getCartCaches();
        ASSERT_EQ (cachesA.size(), 14u);
        ASSERT_EQ (cachesB.size(), cachesA.size());

        for (size_t kind = 0; kind < cachesA.size(); ++kind)
        {
            const auto& a = *cachesA[kind];
            const auto& b = *cachesB[kind];
            SCOPED_TRACE (a.displayName);

            EXPECT_EQ (a.image.getBounds(), juce::Rectangle<int> (237, 121));
            EXPECT_EQ (a.dragImage.getBounds(), juce::Rectangle<int> (182, 110));
            // Decoded once for both, whichever thread came first.
            EXPECT_TRUE (a.image == b.image);
            EXPECT_TRUE (a.dragImage == b.dragImage);

            const auto imageName = built[0]->getCartImageName (a.typeId);

            for (const auto* prefix : { "cart_", "cartdrag_" })
                EXPECT_TRUE (juce::ImageCache::getFromHashCode (cacheKeyOfResource (prefix + imageName + "_png")).isNull())
                    << prefix << imageName << " went through JUCE's ImageCache";
        }
    }
}
