#pragma once

namespace Grain
{
    // A sample store that grains read from.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual const float* getData() const noexcept = 0;
        virtual unsigned size() const noexcept = 0;
    };
}
