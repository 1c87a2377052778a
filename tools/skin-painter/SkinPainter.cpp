// Build-time tool: paints every picture of the skin and packs the factory preset
// archive, so the look can be changed in code and rebuilt.
//
//   skin-painter paint <output folder> <font folder> <file with the expected names>
//   skin-painter zip <output .zip> <preset folder>

#include "CartArt.h"
#include "PanelArt.h"
#include "PresetArchive.h"
#include "WindowArt.h"

#include <set>

namespace
{
    int paintSkin (const juce::File& outputFolder, const juce::File& fontFolder, const juce::File& expectedList)
    {
        Skin::loadFonts (fontFolder);
        outputFolder.createDirectory();

        std::set<juce::String> written;
        bool failed = false;

        const Skin::ImageWriter write = [&] (const juce::String& fileName, const juce::Image& image)
        {
            juce::MemoryOutputStream png;
            juce::PNGImageFormat format;

            if (! written.insert (fileName).second || ! format.writeImageToStream (image, png)
                || ! outputFolder.getChildFile (fileName).replaceWithData (png.getData(), png.getDataSize()))
            {
                std::fprintf (stderr, "skin-painter: cannot write %s\n", fileName.toRawUTF8());
                failed = true;
            }
        };

        Skin::paintCartImages (write);
        Skin::paintPickerMarks (write);
        Skin::paintRoutingImages (write);
        Skin::paintSlotPanelImages (write);
        Skin::paintWindowImages (write);
        Skin::paintPresetPanelImages (write);

        // The build embeds exactly the names it expects; keep the two lists in step.
        juce::StringArray expected;
        expected.addLines (expectedList.loadFileAsString());
        expected.removeEmptyStrings();

        for (const auto& name : expected)
            if (written.count (name) == 0)
            {
                std::fprintf (stderr, "skin-painter: %s is expected but not painted\n", name.toRawUTF8());
                failed = true;
            }

        for (const auto& name : written)
            if (! expected.contains (name))
            {
                std::fprintf (stderr, "skin-painter: %s is painted but not embedded\n", name.toRawUTF8());
                failed = true;
            }

        return failed ? 1 : 0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 4 && args[0] == "paint")
        return paintSkin (juce::File (args[1]), juce::File (args[2]), juce::File (args[3]));

    if (args.size() == 3 && args[0] == "zip")
        return writePresetArchive (juce::File (args[2]), juce::File (args[1])) ? 0 : 1;

    std::fprintf (stderr, "usage: skin-painter paint <out> <fonts> <expected> | zip <out.zip> <presets>\n");
    return 2;
}
