#pragma once

#include "carts/HardCart.h"

#include <array>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using CartNameTriple = std::array<std::string, 3>;

// The macro names of every cart kind by type id, filled once when the library
// loads, so the editor can label a slot without creating a cart. Read only on
// the message thread afterwards.
extern std::unordered_map<CartTypeId, CartNameTriple> cartParameterNames;

// Inserts each pair whose id is not yet in the table; the first pair of an id wins.
void addCartParameterNames (const std::vector<std::pair<CartTypeId, CartNameTriple>>& entries);

// The name with that index (0..2) of the id's entry; an unknown id gets an
// entry of empty names and gives "".
std::string getCartParameterName (unsigned index, CartTypeId id);
