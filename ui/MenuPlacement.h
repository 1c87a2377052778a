#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where a click opens a pop-up menu: beside the pointer, never under it. A menu that lies
// under the pointer takes the next release there as a choice: a slow click, or the second
// click of a double-click, would pick whatever entry lies at that spot.
//
// The target is a line of zero height across the pointer. For such an empty target the
// library puts the menu wholly to the right of the line or wholly to its left, on the side
// with more room on the screen, level with the pointer; the line is as wide as the
// library's double-click tolerance (8 pixels either way), so that no press that could make
// a double-click with the opening one lands on the menu.
inline juce::PopupMenu::Options menuBesidePointer (juce::Point<int> screenPosition)
{
    constexpr int clearance = 8;
    return juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x - clearance, screenPosition.y, 2 * clearance, 0 });
}
