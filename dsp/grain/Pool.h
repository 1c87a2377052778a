#pragma once

#include "dsp/grain/Granule.h"

#include <functional>
#include <vector>

namespace Grain
{
    // A fixed set of granules moved between a free stack and an active list;
    // nothing is allocated after construction.
    class Pool
    {
    public:
        // Decides whether a finished granule is recycled (true) or kept active.
        using Predicate = std::function<bool (Granule*)>;

        Pool (unsigned channels, unsigned perChannel);

        // A reset granule from the top of the free stack, now active; nullptr when
        // every granule is in use.
        Granule* acquire() noexcept;

        // Asks the predicate about active[i]; a recycled granule's place is taken
        // by the last active one. True when it was recycled, false when kept.
        bool release (size_t i);

        float freePercent() const noexcept
        {
            return static_cast<float> (free.size()) * 100.0f / static_cast<float> (granules.size());
        }

        void setPredicate (Predicate newPredicate) { predicate = std::move (newPredicate); }

        const std::vector<Granule*>& getActive() const noexcept { return active; }

        // How many times a finished granule has been judged, for tests of the work per sample.
        unsigned long long getReleaseCount() const noexcept { return releaseCount; }

        // How many of those judgements kept the granule active, for tests of the odds.
        unsigned long long getKeptCount() const noexcept { return keptCount; }

    private:
        unsigned channels;
        std::vector<Granule> granules;
        std::vector<Granule*> active;
        std::vector<Granule*> free;
        Predicate predicate;
        unsigned long long releaseCount = 0;
        unsigned long long keptCount = 0;
    };
}
