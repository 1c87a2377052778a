/*
 * Builds the table of every cart kind's three macro names while this file's statics are
 * initialized, before any cart exists. A lambda that initializes a file-local constant passes one
 * list of id and name pairs to addCartParameterNames. Cart classes supply their own typeId and
 * getParameterNames through namesOf, and the two kinds without classes give literal ids and names.
 * Lookups go through getCartParameterName, whose map subscript adds an empty triple for an unknown
 * id.
 */
#include "carts/CartParameterNames.h"

#include "carts/APMod.h"
#include "carts/BitBoy.h"
#include "carts/Blaster.h"
#include "carts/DESCart.h"
#include "carts/DSOne.h"
#include "carts/GutCut.h"
#include "carts/IM.h"
#include "carts/JitterCart.h"
#include "carts/MonkeyCart.h"
#include "carts/PitchCart.h"
#include "carts/Smoothie.h"
#include "carts/Supervoid.h"
#include "carts/TiltCart.h"

std::unordered_map<CartTypeId, CartNameTriple> cartParameterNames;

void addCartParameterNames (const std::vector<std::pair<CartTypeId, CartNameTriple>>& entries)
{
    for (const auto& entry : entries)
        cartParameterNames.insert (entry);
}

std::string getCartParameterName (unsigned index, CartTypeId id)
{
    return cartParameterNames[id][index];
}

namespace
{
    // Two kinds that no cart class here implements; their names stay as data.
    const CartNameTriple& resolutionCartNames()
    {
        static const CartNameTriple names { "Resolution", "", "" };
        return names;
    }

    const CartNameTriple& tightnessCartNames()
    {
        static const CartNameTriple names { "Tightness", "Asymmetry", "Degrade" };
        return names;
    }

    template <typename CartClass>
    std::pair<CartTypeId, CartNameTriple> namesOf()
    {
        return { CartClass::typeId, CartClass::getParameterNames() };
    }

    // Defined after the table, so the table exists when this runs.
    const bool cartParameterNamesFilled = []
    {
        // Insert keeps the first pair of an id, so if two listed ids ever coincide, the earlier
        // line's names are the ones shown.
        addCartParameterNames ({
            { 0, { "ParamA", "ParamB", "ParamC" } },
            namesOf<APMod>(),
            namesOf<BitBoy>(),
            namesOf<GutCut>(),
            namesOf<IM>(),
            { 0xaeaa21969e10652eull, resolutionCartNames() },
            namesOf<JitterCart>(),
            namesOf<Smoothie>(),
            namesOf<Supervoid>(),
            { 0xca021e8176b24518ull, tightnessCartNames() },
            namesOf<TiltCart>(),
            namesOf<Blaster>(),
            namesOf<MonkeyCart>(),
            namesOf<DSOne>(),
            namesOf<DESCart>(),
            namesOf<PitchCart>(),
        });
        return true;
    }();
}
