#pragma once

#include "carts/HardCart.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <mutex>
#include <string>

// The registry's record of one cart kind: what the picker and drags show.
struct CartCache
{
    juce::Image image;
    juce::Image dragImage;
    std::string displayName;
    CartTypeId typeId = 0;
};

// The cart pictures, decoded once and shared by every live instance (through
// juce::SharedResourcePointer). Not JUCE's ImageCache: filling it from two threads at
// once races on its timer, and hosts build instances on threads of their own.
class CartPictures
{
public:
    // The picture embedded under that resource name; invalid when there is none.
    juce::Image get (const juce::String& resourceName);

private:
    std::mutex lock;
    std::map<juce::String, juce::Image> decoded;
};
