#pragma once

#include "engine/InstanceStorage.h"
#include "util/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <unordered_map>

// The skin: a LAYOUT document parsed into maps keyed by full component name ("Cart1" and
// its child "Mini Label" give "Cart1-Mini Label"), applied to a component tree by
// component ID. A LAYOUT document dropped onto the editor replaces the embedded one and
// is watched: every save of the file re-skins the open editor.
class Layout : public juce::Timer
{
public:
    explicit Layout (std::shared_ptr<InstanceStorage> storage);
    ~Layout() override;

    // Replaces the maps with the document's content, or with the embedded document's
    // when it fails; emits changed (twice after a failure).
    void parse (std::string document);

    void applyTo (juce::Component* root, bool setRootSize, std::string prefix);

    // True when the first file is a LAYOUT document; it is then parsed and watched.
    bool loadFromFiles (const juce::StringArray& files);

    // 0 for a name that the document in force does not define.
    int getConstant (std::string name);

    static std::string joinNames (std::string parent, std::string child);

    void timerCallback() override;

    Signals::Signal<void()> changed;
    std::shared_ptr<InstanceStorage> storage;
    std::unordered_map<std::string, juce::Rectangle<int>> bounds;
    std::unordered_map<std::string, juce::Rectangle<int>> hitboxes;
    std::unordered_map<std::string, juce::Rectangle<int>> hoverRegions;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> assets;
    std::unordered_map<std::string, int> constants;
    int uiWidth = 0;
    int uiHeight = 0;

private:
    bool parseDocument (const std::string& document);
    void parseComponent (std::string name, const nlohmann::json& entry, int depth);
    void clearMaps();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Layout)
};
