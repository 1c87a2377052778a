// The macro-name table against the carts' own names.

#include "carts/APMod.h"
#include "carts/BitBoy.h"
#include "carts/Blaster.h"
#include "carts/CartParameterNames.h"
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

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Each of the thirteen effect carts must report a non-empty name for macros 0 to 2, and the shared
// table must give that same name for the cart's type id; a mismatch is reported with the cart's
// getName.
TEST (CartParameterNames, EveryEffectCartMatchesItsOwnNames)
{
    std::vector<std::unique_ptr<HardCart>> carts;
    carts.push_back (std::make_unique<APMod>());
    carts.push_back (std::make_unique<BitBoy>());
    carts.push_back (std::make_unique<Blaster>());
    carts.push_back (std::make_unique<DESCart>());
    carts.push_back (std::make_unique<DSOne>());
    carts.push_back (std::make_unique<GutCut>());
    carts.push_back (std::make_unique<IM>());
    carts.push_back (std::make_unique<JitterCart>());
    carts.push_back (std::make_unique<MonkeyCart>());
    carts.push_back (std::make_unique<PitchCart>());
    carts.push_back (std::make_unique<Smoothie>());
    carts.push_back (std::make_unique<Supervoid>());
    carts.push_back (std::make_unique<TiltCart>());

    for (const auto& cart : carts)
        for (unsigned i = 0; i < 3; ++i)
        {
            EXPECT_FALSE (cart->getParameterName (i).empty());
            EXPECT_EQ (getCartParameterName (i, cart->getTypeId()), cart->getParameterName (i)) << cart->getName();
        }

    // Two literal spot checks, so a table and a cart that changed their names together would still
    // fail here.
    EXPECT_EQ (getCartParameterName (1, DESCart::typeId), "THE HUNT");
    EXPECT_EQ (getCartParameterName (2, PitchCart::typeId), "ORBIT");
}

// Id 0 gives the generic names ParamA to ParamC. The two literal ids have entries in the table but
// no cart class among those tested, and an empty slot in an entry comes back as an empty string
// with no fallback to the generic name.
TEST (CartParameterNames, EmptyCartAndKindsWithoutAClass)
{
    EXPECT_EQ (getCartParameterName (0, 0), "ParamA");
    EXPECT_EQ (getCartParameterName (1, 0), "ParamB");
    EXPECT_EQ (getCartParameterName (2, 0), "ParamC");

    EXPECT_EQ (getCartParameterName (0, 0xca021e8176b24518ull), "Tightness");
    EXPECT_EQ (getCartParameterName (2, 0xca021e8176b24518ull), "Degrade");
    EXPECT_EQ (getCartParameterName (0, 0xaeaa21969e10652eull), "Resolution");
    EXPECT_EQ (getCartParameterName (1, 0xaeaa21969e10652eull), "");
}

// Looking up an id absent from the table returns empty names and inserts an entry of three empty
// strings. The first count proves the id was absent; the erase at the end puts the shared table
// back as it was for later tests.
TEST (CartParameterNames, UnknownIdGivesEmptyNamesAndAddsAnEntry)
{
    const CartTypeId unknown = 0x0123456789abcdefull;
    ASSERT_EQ (cartParameterNames.count (unknown), 0u);

    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ (getCartParameterName (i, unknown), "");

    ASSERT_EQ (cartParameterNames.count (unknown), 1u);
    EXPECT_EQ (cartParameterNames.at (unknown), (CartNameTriple { "", "", "" }));
    cartParameterNames.erase (unknown);
}

// Adding names for an id already present changes nothing: the table keeps its size and Smoothie's
// first macro keeps its own name.
TEST (CartParameterNames, FirstEntryOfAnIdWins)
{
    const auto before = cartParameterNames.size();
    addCartParameterNames ({ { Smoothie::typeId, { "x", "y", "z" } } });
    EXPECT_EQ (cartParameterNames.size(), before);
    EXPECT_EQ (getCartParameterName (0, Smoothie::typeId), "THREAT");
}
