/*
 * Hands out granules from a fixed array: acquire takes one from the free stack and makes it
 * active, and release asks the predicate whether a finished one goes back, or stays active and not
 * playing.
 */
#include "dsp/grain/Pool.h"

namespace Grain
{
    Pool::Pool (unsigned numChannels, unsigned perChannel)
        : channels (numChannels),
          granules ((size_t) numChannels * perChannel),
          predicate ([] (Granule*) { return true; })
    {
        // Each granule sits in exactly one list, so neither list outgrows these reservations and
        // later pushes never allocate.
        active.reserve (granules.size());
        free.reserve (granules.size());

        for (auto& g : granules)
            free.push_back (&g);
    }

    Granule* Pool::acquire() noexcept
    {
        if (free.empty())
            return nullptr;

        Granule* g = free.back();
        free.pop_back();
        *g = Granule {};
        active.push_back (g);
        return g;
    }

    bool Pool::release (size_t i)
    {
        Granule* g = active[i];
        ++releaseCount;

        if (! predicate (g))
        {
            g->playing = false;
            ++keptCount;
            return false;
        }

        free.push_back (g);
        // The last active granule fills the gap, so the caller must look at index i again rather
        // than move on.
        active[i] = active.back();
        active.pop_back();
        return true;
    }
}
