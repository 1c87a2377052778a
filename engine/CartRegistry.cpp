// The cart registry part of the processor: the registration table and the
// mapping from slot-select choices to cart kinds.

#include "engine/WobblecrankAudioProcessor.h"

#include "carts/APMod.h"
#include "carts/BitBoy.h"
#include "carts/Blaster.h"
#include "carts/DESCart.h"
#include "carts/DSOne.h"
#include "carts/EmptyCart.h"
#include "carts/GutCut.h"
#include "carts/IM.h"
#include "carts/JitterCart.h"
#include "carts/MonkeyCart.h"
#include "carts/PitchCart.h"
#include "carts/Smoothie.h"
#include "carts/Supervoid.h"
#include "carts/TiltCart.h"

#include "BinaryData.h"

#include <cmath>
#include <map>
#include <mutex>

namespace
{
    // The cart pictures, decoded once per process and shared by every instance. Not
    // through JUCE's ImageCache: filling that from two threads at once races on its
    // timer, and hosts build instances on threads of their own.
    class CartPictures
    {
    public:
        // The fallback is decoded here, so that JUCE's leak counters of its image
        // classes exist before this object and so outlive it.
        CartPictures() { get (fallback); }

        // The picture embedded under that resource name; invalid when there is none.
        juce::Image get (const juce::String& resourceName)
        {
            const std::lock_guard<std::mutex> hold (lock);
            const auto [entry, isNew] = decoded.try_emplace (resourceName);

            if (isNew)
            {
                int size = 0;

                if (const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size); data != nullptr && size > 0)
                    entry->second = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            }

            return entry->second;
        }

        static constexpr const char* fallback = "cart_placeholder_png";

    private:
        std::mutex lock;
        std::map<juce::String, juce::Image> decoded;
    };

    juce::Image cartImage (const juce::String& prefix, const juce::String& imageName)
    {
        static CartPictures pictures;
        auto image = pictures.get (prefix + imageName + "_png");
        return image.isValid() ? image : pictures.get (CartPictures::fallback);
    }
}

template <typename CartClass>
void WobblecrankAudioProcessor::AddToFactory (const char* displayName, const char* imageName, float gainDb)
{
    const auto index = static_cast<std::uint16_t> (cartFactory.size());
    const CartTypeId id = CartClass::typeId;
    const auto gain = static_cast<float> (std::pow (10.0, static_cast<double> (gainDb) * 0.05));

    cartFactory[id] = [gain]
    {
        auto cart = std::make_shared<CartClass>();
        cart->setOutputGain (gain);
        return std::shared_ptr<HardCart> (std::move (cart));
    };

    cartIndexByType[id] = index;
    cartImageNameByType[id] = imageName;
    cartTypeByIndex[index] = id;

    cartNamesWithEmpty.add (displayName);
    cartNamesWithoutEmpty.add (displayName);

    auto cache = std::make_shared<CartCache>();
    cache->typeId = id;
    cache->image = cartImage ("cart_", imageName);
    cache->displayName = displayName;
    cache->dragImage = cartImage ("cartdrag_", imageName);

    cartCacheIndexByType[id] = cartCaches.size();
    cartCaches.push_back (std::move (cache));
}

// The order is the choice index of the slot-select parameters, so host
// automation depends on it: append new kinds, never reorder.
void WobblecrankAudioProcessor::registerCartKinds()
{
    AddToFactory<EmptyCart>  ("EMPTY",               "placeholder",        0.0f);
    AddToFactory<IM>         ("ERECTILE DISTORTION", "erectiledistortion", 0.0f);
    AddToFactory<Blaster>    ("DISCHARGE",           "discharge",          -6.0f);
    AddToFactory<JitterCart> ("POOP EATER",          "poopeater",          1.5f);
    AddToFactory<Smoothie>   ("DOOM CANNON",         "doomcannon",         -7.4f);
    AddToFactory<Supervoid>  ("SUPERVOID",           "supervoid",          0.0f);
    AddToFactory<BitBoy>     ("B4DF00D",             "b4df00d",            0.0f);
    AddToFactory<DSOne>      ("BALL PEEN HAMMER",    "ballpeenhammer",     0.0f);
    AddToFactory<TiltCart>   ("TEMPORAL REFLUX",     "temporalreflux",     0.0f);
    AddToFactory<GutCut>     ("LEVIATHAN",           "leviathan",          0.0f);
    AddToFactory<APMod>      ("BEAM SUPPLY",         "beamsupply",         0.0f);
    AddToFactory<PitchCart>  ("THE MIND KNIFE",      "themindknife",       0.0f);
    AddToFactory<DESCart>    ("TO HUNT A MAN",       "tohuntaman",         0.0f);
    AddToFactory<MonkeyCart> ("THE MONKEYS PAW",     "themonkeyspaw",      0.0f);

    // The select parameters copy these lists when they are constructed.
    while (cartNamesWithEmpty.size() < cartChoiceListSize)
    {
        cartNamesWithEmpty.add ("placeholder");
        cartNamesWithoutEmpty.add ("placeholder");
    }

    cartNamesWithoutEmpty.remove (0);
}

// Slot 1's list has no empty cart, so its choice v is the kind registered at v + 1.
// A "placeholder" choice makes the first effect cart in slot 1 and the empty cart in
// the others.
void WobblecrankAudioProcessor::mapChoicesToKinds()
{
    const auto kinds = cartTypeByIndex.size();
    jassert (kinds <= CartExchange::maxKinds);
    kindByIndex.resize (kinds);

    for (const auto& [index, id] : cartTypeByIndex)
        kindByIndex[index] = id;

    for (int slot = 0; slot < numSlots; ++slot)
        for (int choice = 0; choice < cartChoiceListSize; ++choice)
        {
            const auto key = static_cast<std::size_t> (slot == 0 ? choice + 1 : choice);
            const auto index = key < kinds ? key : (slot == 0 ? std::size_t { 1 } : std::size_t { 0 });
            kindIndexForChoice[(size_t) slot][(size_t) choice] = static_cast<std::uint8_t> (index);
        }
}

unsigned WobblecrankAudioProcessor::selectedKindIndex (int slot) const noexcept
{
    const int choice = juce::jlimit (0, cartChoiceListSize - 1, selectParam (slot)->getIndex());
    return kindIndexForChoice[(size_t) slot][(size_t) choice];
}

CartTypeId WobblecrankAudioProcessor::getCartTypeIdInSlot (int slot) const
{
    if (slot < 0 || slot >= numSlots)
        return 0;

    return kindByIndex[selectedKindIndex (slot)];
}

std::string WobblecrankAudioProcessor::getCartImageName (CartTypeId id) const
{
    const auto it = cartImageNameByType.find (id);
    return it == cartImageNameByType.end() ? std::string() : it->second;
}
