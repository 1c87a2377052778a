#pragma once

class Window;

namespace Grain
{
    class Source;

    // One grain: a stretch of a source played over its duration under a window.
    // Times are in samples from the start of the current block.
    struct Granule
    {
        double sourceStart = 0.0;
        double sourceSpan = 0.0;    // span / duration is the playback rate
        double startTime = 0.0;
        double duration = 0.0;
        const Window* window = nullptr;
        const Source* source = nullptr;
        unsigned channel = 0;
        float gain = 1.0f;
        bool playing = false;

        void start() noexcept { playing = true; }
    };
}
