/*
 * Maps each embedded file's original name to its bytes, and decodes images either through that map
 * or by the generated resource names. The map is built once, on first use, from the generated
 * resource tables. getResource and hasResource both read that shared map, and the two image
 * helpers decode through the image cache.
 */
#include "ui/ResourceRegistry.h"

#include "BinaryData.h"

const std::unordered_map<std::string, ResourceData>& getResourceMap()
{
    // A function-local static is initialised once, even when the first calls come from several
    // threads at the same time.
    static const std::unordered_map<std::string, ResourceData> map = []
    {
        std::unordered_map<std::string, ResourceData> m;

        // namedResourceList and originalFilenames are parallel tables, read at the same index.
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            ResourceData entry;
            entry.data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], entry.size);
            // When two files share an original name, the later entry replaces the earlier one.
            m[BinaryData::originalFilenames[i]] = entry;
        }

        return m;
    }();

    return map;
}

ResourceData getResource (const std::string& fileName)
{
    const auto& map = getResourceMap();
    const auto it = map.find (fileName);
    // An unknown name gives null data and a size of 0.
    return it == map.end() ? ResourceData {} : it->second;
}

bool hasResource (const std::string& fileName)
{
    return getResourceMap().count (fileName) != 0;
}

void setImageFromResource (std::string fileName, std::unique_ptr<juce::ImageComponent>& component)
{
    if (! hasResource (fileName) || component == nullptr)
        return;

    const auto resource = getResource (fileName);
    component->setImage (juce::ImageCache::getFromMemory (resource.data, resource.size));
}

juce::Image getImageByResourceName (const std::string& resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName.c_str(), size);

    if (data == nullptr)
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}
