// Any text as a dropped HELP document: the panel keeps what it read before a
// failure; nothing crashes, hangs or leaks.

#include "FuzzSupport.h"

#include "ui/HelpPanel.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static HelpPanel* panel = new HelpPanel (std::make_shared<InstanceStorage>());
    panel->parseHelp (std::string (reinterpret_cast<const char*> (data), size));
    return 0;
}
