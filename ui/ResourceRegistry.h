#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <unordered_map>

// The embedded files by their original file names ("help_back.png"), beside the
// generated lookup by resource name ("help_back_png").
struct ResourceData
{
    const char* data = nullptr;
    int size = 0;
};

const std::unordered_map<std::string, ResourceData>& getResourceMap();

// Callers test hasResource() first.
ResourceData getResource (const std::string& fileName);
bool hasResource (const std::string& fileName);

// Decodes the named image onto the component; an unknown name leaves it unchanged.
void setImageFromResource (std::string fileName, std::unique_ptr<juce::ImageComponent>& component);

// The embedded image with a generated resource name ("help_on_png"), decoded through
// the image cache; a null image when no resource has that name.
juce::Image getImageByResourceName (const std::string& resourceName);
