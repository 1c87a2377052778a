// Any text as a dropped LAYOUT document: a bad one falls back to the embedded
// layout, nothing crashes, hangs or leaks.

#include "FuzzSupport.h"

#include "ui/Layout.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Layout* layout = new Layout (std::make_shared<InstanceStorage>());
    layout->parse (std::string (reinterpret_cast<const char*> (data), size));
    return 0;
}
